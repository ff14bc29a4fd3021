// Zelkara2's tile sheet followed on disk: when its artist saves "map.bmp"
// again, written in place or replaced by a rename as most image editors
// save, the new sheet is offered once the file has stood still for a moment.
// A broken or half-written file keeps the old sheet and is reported once for
// that version of the file; a sheet that vanishes keeps the old one, and one
// that comes back is taken.
#pragma once

#include "filewatch.h"

#include "files/file_path.h"

#include <QImage>
#include <QObject>

class SheetWatch : public QObject {
    Q_OBJECT

public:
    // How long the file must stand still before it is read again.
    static constexpr int SETTLE_MS = 250;

    // Watches the sheet at path, as it is now (the version already shown);
    // a file that has stood still for settleMs is looked at.
    explicit SheetWatch(const QString& path, int settleMs = SETTLE_MS, QObject* parent = nullptr);

    // Looks at the file now, as when it has stood still.
    void lookNow();

signals:
    void sheetChanged(const QImage& sheet);
    void sheetBroken(const QString& message);
    // The file was looked at, whatever was found.
    void looked();

private:
    QString version() const;  // what tells one version of the file from another

    QString m_path;
    FileWatch m_watch;
    QString m_seen;      // the version last taken or reported
};
