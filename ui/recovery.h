// The edits that survive a crash, a kill or a quit without saving: while the
// editor runs, the map is kept in a recovery file of its own run, at most a
// second after each change and once more at quit, through the one whole-file
// writer. A save or a load makes it unneeded. The next run takes the newest
// recovery of an earlier run back on request, never by itself.
//
// The files live in $XDG_STATE_HOME/zelkara (~/.local/state/zelkara): for
// each run, run-ID.dat (a map file), run-ID.lock, held while the run lasts,
// so that a running editor's recovery is never taken by another, and, once
// the map has a file, run-ID.json naming it (and whether it is a merge's
// result, whose recovery goes once the merge is saved). Recoveries older
// than a week are removed once the person has been told of them.
#pragma once

#include "mapdocument.h"

#include "files/result.h"
#include "model/editor_state.h"

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class Recovery : public QObject {
    Q_OBJECT

public:
    static constexpr int KEEP_AFTER_MS = 1000;
    static constexpr int RETRY_MS = 5000;  // after a failure, even with no change
    static constexpr int OLDEST_DAYS = 7;

    // Keeps the document's map in folder (made if missing), for this run.
    Recovery(MapDocument& document, const QString& folder, QObject* parent = nullptr);
    ~Recovery() override;

    // The default folder: $XDG_STATE_HOME/zelkara, or ~/.local/state/zelkara.
    static QString DefaultFolder();

    // An earlier run's recovery, as the chooser shows it.
    struct Earlier {
        QString path;     // its file
        QDateTime kept;   // when it was last written
        QString map;      // the map's file, if it had one
        bool merge = false;  // the result of git's merge
        MapGrid cells{};
    };

    // Writes the map now, if it changed since it was last kept or saved.
    Result keepNow();
    // The map is saved or loaded: its recovery is no longer needed.
    void notNeeded();
    // The map's file from now on, and whether it is a merge's result.
    void nameMap(const QString& map, bool merge);

    // How many earlier runs left a recovery: cheap, for the menu.
    int earlierCount() const;
    // The person has been told of the earlier runs' recoveries (the menu
    // showed how many): those a week old may go from the next start on.
    void told();
    // The recoveries of earlier runs, newest first, at most MOST_SHOWN; one
    // that cannot be read is left out.
    static constexpr int MOST_SHOWN = 50;
    std::vector<Earlier> earlier() const;
    // Takes a recovery back: reads it into cells and removes it. False when
    // it is gone or cannot be read.
    bool take(const QString& path, MapGrid& cells);
    // The newest recovery of an earlier run, taken. False when there is none.
    bool takeNewest(MapGrid& cells);

    QString filePath() const { return m_path; }
    // Whether the last attempt to keep the map failed.
    bool failing() const { return m_failing; }

signals:
    // The map could not be kept: the first failure after a success (or
    // from the start), with the system's reason; and the first success
    // after failures. Told once each, not at every attempt.
    void keepingFailed(const QString& reason);
    void keepingWorksAgain();

private:
    void removeOld();
    QStringList earlierFiles() const;

    MapDocument& m_document;
    QString m_folder;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QTimer m_timer;
    bool m_changed = false;
    bool m_failing = false;
};
