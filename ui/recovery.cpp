// Keeping the map for a later run.
#include "recovery.h"

#include "files/file_path.h"
#include "files/map_file.h"
#include "files/whole_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString kPattern = QStringLiteral("run-*.dat");

QString LockOf(const QString& recovery)
{
    return recovery.chopped(4) + QStringLiteral(".lock");
}

// Whether the run that wrote a recovery is over: its lock is free (or stale,
// its process gone), and is then taken away.
bool RunIsOver(const QString& recovery)
{
    QLockFile lock(LockOf(recovery));
    if (!lock.tryLock(0))
        return false;
    lock.unlock();  // removes it
    return true;
}

} // namespace

Recovery::Recovery(MapDocument& document, const QString& folder, QObject* parent)
    : QObject(parent), m_document(document), m_folder(folder)
{
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString run = QStringLiteral("run-%1-%2").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch());
    m_path = QDir(m_folder).filePath(run + QStringLiteral(".dat"));
    m_lock = std::make_unique<QLockFile>(LockOf(m_path));
    m_lock->setStaleLockTime(0);  // stale only when its process is gone
    (void)m_lock->tryLock(0);
    removeOld();

    m_timer.setSingleShot(true);
    m_timer.setInterval(KEEP_AFTER_MS);
    // At most a second after a change, however many follow it.
    connect(&m_document, &MapDocument::cellsChanged, this, [this] {
        m_changed = true;
        if (!m_timer.isActive())
            m_timer.start();
    });
    connect(&m_timer, &QTimer::timeout, this, [this] { (void)keepNow(); });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { (void)keepNow(); });
}

Recovery::~Recovery()
{
    (void)keepNow();
}

QString Recovery::DefaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/zelkara");
}

Result Recovery::keepNow()
{
    m_timer.stop();
    if (!m_changed)
        return Result::Ok();
    m_changed = false;
    const WriteOutcome written
        = WriteWholeFile(FilePath::fromText(m_path), EncodeMapFile(m_document.state()));
    if (!written)
        return Result::Failure(written.reason());
    return Result::Ok();
}

void Recovery::notNeeded()
{
    m_timer.stop();
    m_changed = false;
    QFile::remove(m_path);
}

bool Recovery::takeNewest(MapGrid& cells)
{
    const QFileInfoList found = QDir(m_folder).entryInfoList({kPattern}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : found) {
        if (file.absoluteFilePath() == m_path || !RunIsOver(file.absoluteFilePath()))
            continue;
        EditorState read;
        if (!ReadMapFile(FilePath::fromText(file.absoluteFilePath()), read)) {
            QFile::remove(file.absoluteFilePath());
            continue;
        }
        QFile::remove(file.absoluteFilePath());
        cells = read.MapCells;
        return true;
    }
    return false;
}

void Recovery::removeOld()
{
    const QDateTime weekAgo = QDateTime::currentDateTime().addDays(-OLDEST_DAYS);
    for (const QFileInfo& file : QDir(m_folder).entryInfoList({kPattern}, QDir::Files))
        if (file.lastModified() < weekAgo && RunIsOver(file.absoluteFilePath()))
            QFile::remove(file.absoluteFilePath());
}
