// Reporting on a batch of inputs.
#include "batch.h"

#include <cstdio>
#include <unistd.h>

void PrintError(const QString& message)
{
    std::fprintf(stderr, "zelkara-cli: %s\n", qUtf8Printable(message));
}

Batch::Batch(qsizetype inputs) : m_inputs(inputs), m_progress(inputs > 1 && isatty(STDERR_FILENO)) {}

Batch::~Batch()
{
    clearProgress();
}

void Batch::starting(const QString& path)
{
    ++m_index;
    if (!m_progress)
        return;
    std::fprintf(stderr, "\r\033[K[%lld/%lld] %s", qlonglong(m_index), qlonglong(m_inputs), qUtf8Printable(path));
    std::fflush(stderr);
}

void Batch::failed(const QString& path, const QString& reason)
{
    ++m_failed;
    clearProgress();
    PrintError(QStringLiteral("%1: %2").arg(path, reason));
}

void Batch::warn(const QString& path, const QString& warning)
{
    clearProgress();
    PrintError(QStringLiteral("%1: warning: %2").arg(path, warning));
}

int Batch::finish()
{
    clearProgress();
    if (m_inputs > 1 && !m_finished)
        PrintError(QStringLiteral("%1 done, %2 failed").arg(m_done).arg(m_failed));
    m_finished = true;
    return m_failed > 0 ? 2 : 0;
}

void Batch::clearProgress()
{
    if (m_progress) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}
