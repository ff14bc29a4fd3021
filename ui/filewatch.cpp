// Following a file on disk.
#include "filewatch.h"

#include <QFileInfo>

FileWatch::FileWatch(int settleMs, QObject* parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &FileWatch::settled);
}

void FileWatch::follow(const QString& path)
{
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (absolute == m_path && (m_watcher || absolute.isEmpty()))
        return;
    m_path = absolute;
    m_settle.stop();
    // A watcher of its own for each file, so that no path of an earlier one
    // lingers.
    m_watcher.reset();
    if (m_path.isEmpty())
        return;
    m_noticed = VersionOfPath(FilePath::fromText(m_path));
    m_watcher = std::make_unique<QFileSystemWatcher>();
    m_watcher->addPath(QFileInfo(m_path).absolutePath());
    if (QFileInfo::exists(m_path))
        m_watcher->addPath(m_path);
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, [this] { changed(true); });
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] { changed(false); });
}

void FileWatch::changed(bool ofTheFile)
{
    const FileVersion now = VersionOfPath(FilePath::fromText(m_path));
    if (!ofTheFile && now == m_noticed)
        return;
    m_noticed = now;
    // A file replaced by a rename, or made again, is a new file: watch it
    // again.
    if (!m_watcher->files().contains(m_path) && now.size >= 0)
        m_watcher->addPath(m_path);
    m_settle.start();  // again and again while it is being written
}
