// Going through a batch of inputs.
#include "batch.h"

#include "messages.h"
#include "outputs.h"
#include "platform.h"

#include "files/map_file.h"
#include "files/map_io.h"

#include <QFile>

#include <cstdio>
#include <new>
#include <unistd.h>

Batch::Batch(qsizetype inputs, Tally tally)
    : m_inputs(inputs), m_tally(tally), m_progress(inputs > 1 && isatty(STDERR_FILENO))
{
}

Batch::~Batch()
{
    clearProgress();
}

void Batch::starting(const MapInput& input)
{
    ++m_index;
    if (!m_progress)
        return;
    std::fprintf(stderr, "\r\033[K[%lld/%lld] %s", qlonglong(m_index), qlonglong(m_inputs), qUtf8Printable(input.shown()));
    std::fflush(stderr);
    m_progressShown = true;
}

void Batch::failed(const MapInput& input, const QString& reason)
{
    ++m_failed;
    clearProgress();
    PrintError(QStringLiteral("%1: %2").arg(input.shown(), reason));
}

void Batch::warn(const MapInput& input, const QString& warning)
{
    clearProgress();
    PrintError(QStringLiteral("%1: warning: %2").arg(input.shown(), warning));
}

void Batch::print(const QByteArray& line)
{
    clearProgress();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

int Batch::finish()
{
    clearProgress();
    if (m_inputs > 1 && !m_finished) {
        if (m_tally == Tally::Checked)
            PrintError(QStringLiteral("%1 checked, %2 with findings, %3 failed").arg(m_done).arg(m_found).arg(m_failed));
        else
            PrintError(QStringLiteral("%1 done, %2 failed").arg(m_done).arg(m_failed));
    }
    m_finished = true;
    return m_failed > 0 ? kTrouble : m_found > 0 ? kFound : kDone;
}

void Batch::clearProgress()
{
    if (m_progressShown) {
        // Anything on standard output goes to the same terminal: the
        // progress line is taken away before it, and drawn again after.
        std::fflush(stdout);
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_progressShown = false;
    }
}

namespace {

} // namespace

Result ReadMapInput(const MapInput& input, std::optional<MapFormat> from, const MapGrid* base, MapGrid& cells)
{
    const bool pipe = !input.isStandardInput() && IsNamedPipe(input.path());
    if (!input.isStandardInput() && !pipe)
        return ReadMap(input.path(), base, cells);
    QByteArray bytes;
    // A map file is its first 20,402 bytes; a text map, or one whose format
    // its content tells, is read one byte past the limit, so that a larger
    // one shows as larger.
    const qint64 limit = from == MapFormat::Dat ? qint64(MAP_CELL_BYTES) : MAX_TEXT_MAP_BYTES + 1;
    if (Result read = pipe ? ReadNamedPipe(input.path(), limit, bytes) : ReadStandardInput(limit, bytes); !read)
        return read;
    MapFormat format = MapFormat::Dat;
    if (from)
        format = *from;
    else if (Result told = FormatOfContent(bytes, format); !told)
        return told;
    return DecodeMap(bytes, format, base, cells);
}

int ForEachMap(const std::vector<MapInput>& inputs, const MapGrid* base, std::optional<MapFormat> from, Batch& batch,
               const MapWork& work, const FailureNote& onFailure, Outputs* outputs)
{
    // An input whose output was staged counts when it is in place.
    auto settle = [&](const std::vector<Outputs::Settled>& settled) {
        for (const Outputs::Settled& s : settled) {
            if (s.failure.isEmpty())
                batch.done();
            else
                batch.failed(s.input, s.failure);
        }
    };
    for (const MapInput& input : inputs) {
        if (*Interruption())
            break;
        batch.starting(input);
        const std::size_t stagedBefore = outputs ? outputs->staged() : 0;
        Result result = Result::Ok();
        try {
            MapGrid cells{};
            result = ReadMapInput(input, from, base, cells);
            // How it was read, where that is worth knowing (a Tiled map with
            // its sheet twice).
            if (result && !result.message().isEmpty())
                batch.warn(input, result.message());
            if (result)
                result = work(input, cells);
        } catch (const std::bad_alloc&) {
            result = Result::Failure(QStringLiteral("not enough memory for this input"));
        }
        if (!result) {
            batch.failed(input, result.message());
            if (onFailure)
                onFailure(input, result.message());
            continue;
        }
        if (!outputs || outputs->staged() == stagedBefore)
            batch.done();
        if (outputs)
            settle(outputs->flush(false));
    }
    if (outputs) {
        if (*Interruption())
            outputs->drop();
        else
            settle(outputs->flush(true));
    }
    const int status = batch.finish();
    if (const int signal = *Interruption()) {
        PrintError(InterruptionNote());
        return 128 + signal;
    }
    return status;
}
