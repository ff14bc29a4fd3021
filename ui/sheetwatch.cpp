// Following the tile sheet on disk.
#include "sheetwatch.h"

#include "gui/loadpicture.h"

#include <QDateTime>
#include <QFileInfo>

// Follows one picture file and offers each new version of it once. When the watch settles,
// lookNow() compares version() with m_seen, loads the file if it differs, and emits sheetChanged
// or sheetBroken; looked() comes last in every case. The path is made absolute at once, so a later
// change of the current folder does not matter.
SheetWatch::SheetWatch(const QString& path, int settleMs, QObject* parent)
    : QObject(parent), m_path(QFileInfo(path).absoluteFilePath()), m_watch(settleMs)
{
    m_seen = version();
    m_watch.follow(m_path);
    connect(&m_watch, &FileWatch::settled, this, &SheetWatch::lookNow);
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

void SheetWatch::lookNow()
{
    const QString now = version();
    // Gone (the old sheet stays), or nothing new.
    if (!now.isEmpty() && now != m_seen) {
        // Noted before loading, so a version that cannot be read is reported once and not tried
        // again.
        m_seen = now;
        QImage sheet;
        if (const Result loaded = LoadPicture(FilePath::fromText(m_path), sheet); !loaded)
            emit sheetBroken(loaded.message());
        else
            emit sheetChanged(sheet);
    }
    emit looked();
}
