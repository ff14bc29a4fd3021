// Following the tile sheet on disk.
#include "sheetwatch.h"

#include "gui/loadpicture.h"

#include <QDateTime>
#include <QFileInfo>

SheetWatch::SheetWatch(const QString& path, int settleMs, QObject* parent)
    : QObject(parent), m_path(QFileInfo(path).absoluteFilePath())
{
    // The folder too: a save by rename replaces the file the watch was on.
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
    m_watcher.addPath(m_path);
    m_seen = version();
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SheetWatch::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SheetWatch::changed);
    connect(&m_settle, &QTimer::timeout, this, &SheetWatch::lookNow);
}

QString SheetWatch::version() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return {};
    return QStringLiteral("%1 %2 %3")
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.size())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch());
}

void SheetWatch::changed()
{
    // A file replaced by a rename is a new file: watch it again.
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    m_settle.start();  // again and again while it is being written
}

void SheetWatch::lookNow()
{
    const QString now = version();
    // Gone (the old sheet stays), or nothing new.
    if (!now.isEmpty() && now != m_seen) {
        m_seen = now;
        QImage sheet;
        if (const Result loaded = LoadPicture(FilePath::fromText(m_path), sheet); !loaded)
            emit sheetBroken(loaded.message());
        else
            emit sheetChanged(sheet);
    }
    emit looked();
}
