// Keeping the map for a later run.
#include "recovery.h"

#include "files/file_path.h"
#include "files/map_file.h"
#include "files/platform.h"
#include "files/whole_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <utility>

namespace {

const QString kPattern = QStringLiteral("run-*.dat");

QString LockOf(const QString& recovery)
{
    return recovery.chopped(4) + QStringLiteral(".lock");
}

// The file that names a recovery's map.
QString NameOf(const QString& recovery)
{
    return recovery.chopped(4) + QStringLiteral(".json");
}

// What the file naming a recovery's map holds. Only a regular file standing
// in the folder itself is read: never one a link names, never a pipe.
QJsonObject NamingOf(const QString& recovery)
{
    QFile named;
    if (!OpenRegularFile(named, FilePath::fromText(NameOf(recovery)), Links::Refuse) || named.size() >= 64 * 1024)
        return {};
    return QJsonDocument::fromJson(named.read(64 * 1024)).object();
}

// Writes one of the folder's own files: a link standing at its name is
// replaced, never written through.
void WriteOwn(const QString& path, const QByteArray& bytes)
{
    WriteRules rules;
    rules.throughLinks = false;
    (void)WriteWholeFile(FilePath::fromText(path), bytes, rules);
}

// Whether the person has been told of a recovery: the menu has shown it.
bool Told(const QString& recovery)
{
    return NamingOf(recovery).value(QStringLiteral("told")).toBool();
}

// A recovery and the file naming its map, removed together.
void RemoveRecovery(const QString& recovery)
{
    QFile::remove(recovery);
    QFile::remove(NameOf(recovery));
}

// Whether the run that wrote a recovery is over: its lock is free (or stale,
// its process gone), and is then taken away.
bool RunIsOver(const QString& recovery)
{
    // A link where the lock goes is no lock of ours: it goes, and what it
    // names stays. A pipe or a device there is never opened.
    const FilePath lockPath = FilePath::fromText(LockOf(recovery));
    (void)RemoveIfLink(lockPath);
    if (!StatusOf(lockPath).notRegular.isEmpty())
        return false;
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
    // A folder made here is the person's alone; one that stands there
    // already (or a link to a folder of theirs) keeps the permissions it has.
    if (!QFileInfo::exists(m_folder) && QDir().mkpath(m_folder))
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
            m_timer.start(KEEP_AFTER_MS);
    });
    connect(&m_timer, &QTimer::timeout, this, [this] { (void)keepNow(); });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { (void)keepNow(); });
}

Recovery::~Recovery()
{
    (void)keepNow();
    // Saved: nothing is left to name.
    if (!QFileInfo::exists(m_path))
        QFile::remove(NameOf(m_path));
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
    WriteRules rules;
    rules.throughLinks = false;
    const WriteOutcome written = WriteWholeFile(FilePath::fromText(m_path), EncodeMapFile(m_document.state()), rules);
    if (!written) {
        // Kept again at the next change, and said once until then.
        m_changed = true;
        m_timer.start(RETRY_MS);
        if (!std::exchange(m_failing, true))
            emit keepingFailed(written.reason());
        return Result::Failure(written.reason());
    }
    if (std::exchange(m_failing, false))
        emit keepingWorksAgain();
    return Result::Ok();
}

void Recovery::notNeeded()
{
    m_timer.stop();
    m_changed = false;
    QFile::remove(m_path);
}

void Recovery::nameMap(const QString& map, bool merge)
{
    const QJsonObject named{{QStringLiteral("map"), map}, {QStringLiteral("merge"), merge}};
    WriteOwn(NameOf(m_path), QJsonDocument(named).toJson(QJsonDocument::Compact));
}

QStringList Recovery::earlierFiles() const
{
    QStringList files;
    // Links are no recoveries of ours: what they name stays untouched.
    for (const QFileInfo& file : QDir(m_folder).entryInfoList({kPattern}, QDir::Files | QDir::NoSymLinks, QDir::Time))
        if (file.absoluteFilePath() != m_path && RunIsOver(file.absoluteFilePath()))
            files << file.absoluteFilePath();
    return files;
}

int Recovery::earlierCount() const
{
    return int(earlierFiles().size());
}

std::vector<Recovery::Earlier> Recovery::earlier() const
{
    std::vector<Earlier> found;
    for (const QString& path : earlierFiles()) {
        if (int(found.size()) == MOST_SHOWN)
            break;
        EditorState read;
        if (!ReadMapFile(FilePath::fromText(path), read))
            continue;
        Earlier one;
        one.path = path;
        one.kept = QFileInfo(path).lastModified();
        one.cells = read.MapCells;
        // A name file of any other shape names nothing.
        const QJsonObject object = NamingOf(path);
        one.map = object.value(QStringLiteral("map")).toString();
        one.merge = object.value(QStringLiteral("merge")).toBool();
        found.push_back(std::move(one));
    }
    return found;
}

bool Recovery::take(const QString& path, MapGrid& cells)
{
    if (!earlierFiles().contains(path))
        return false;
    EditorState read;
    const bool readable = bool(ReadMapFile(FilePath::fromText(path), read));
    RemoveRecovery(path);
    if (readable)
        cells = read.MapCells;
    return readable;
}

bool Recovery::takeNewest(MapGrid& cells)
{
    for (const QString& path : earlierFiles())
        if (take(path, cells))
            return true;
    return false;
}

void Recovery::removeOld()
{
    // A week-old recovery goes only once the person has been told of it
    // (the menu has shown how many there are): none goes unsaid.
    const QDateTime weekAgo = QDateTime::currentDateTime().addDays(-OLDEST_DAYS);
    for (const QFileInfo& file : QDir(m_folder).entryInfoList({kPattern}, QDir::Files | QDir::NoSymLinks))
        if (file.lastModified() < weekAgo && Told(file.absoluteFilePath()) && RunIsOver(file.absoluteFilePath()))
            RemoveRecovery(file.absoluteFilePath());
    // Names, and locks, left by runs that ended without a recovery.
    for (const QString& pattern : {QStringLiteral("run-*.json"), QStringLiteral("run-*.lock")})
        for (const QFileInfo& file : QDir(m_folder).entryInfoList({pattern}, QDir::Files)) {
            const QString recovery = file.absoluteFilePath().section(QLatin1Char('.'), 0, -2) + QStringLiteral(".dat");
            if (recovery == m_path || QFileInfo::exists(recovery) || !RunIsOver(recovery))
                continue;
            QFile::remove(NameOf(recovery));
        }
}

void Recovery::told()
{
    for (const QString& path : earlierFiles()) {
        QJsonObject named = NamingOf(path);
        if (named.value(QStringLiteral("told")).toBool())
            continue;
        named.insert(QStringLiteral("told"), true);
        WriteOwn(NameOf(path), QJsonDocument(named).toJson(QJsonDocument::Compact));
    }
}
