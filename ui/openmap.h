// The open map's life beside its document: the file it belongs to, the
// version of that file last read or written (which file, when, and its
// cells), the load and the save, and the watch on the file. The map is not
// the editor's alone: git, Tiled or a script may change its file while it
// is open. A change there is compared with the version last seen, never
// with the time alone, so the editor's own saves are not taken for someone
// else's. Where the map has no unsaved edits the change is loaded as one
// undo step; with edits it is merged, cell by cell, by the rules of the
// command's merge, and cells both sides changed differently become
// conflicts for the person to decide. A save into the map's own file first
// looks at it the same way: it never writes over cells another program
// wrote that the person has not seen.
#pragma once

#include "filewatch.h"
#include "mapdocument.h"

#include "files/file_path.h"
#include "files/map_file.h"
#include "files/result.h"
#include "files/whole_file.h"
#include "model/editor_state.h"
#include "model/map_merge.h"

#include <QObject>
#include <QString>

#include <optional>

class Recovery;

class OpenMap : public QObject {
    Q_OBJECT

public:
    // How long the file must stand still before a change is read.
    static constexpr int SETTLE_MS = 300;

    explicit OpenMap(MapDocument& document, int settleMs = SETTLE_MS, QObject* parent = nullptr);

    // The map's file; empty until it has one.
    const FilePath& path() const { return m_path; }
    bool hasFile() const { return !m_path.isEmpty(); }
    // Where the person's edits are kept before a merge changes the map.
    void keepEditsIn(Recovery* recovery) { m_recovery = recovery; }

    // Reads the map at path into the document as one undo step (ロード);
    // the map then belongs to that file.
    Result load(const FilePath& path);

    enum class Saved {
        Written,      // the map is in the file
        MergedFirst,  // the file had changed: merged in, with conflicts, nothing written
        Failed,
    };
    // Writes the map to path (kept: files never replaced). Into the map's
    // own file, a version the editor has not seen is merged in first and
    // the merged map written; where the merge left conflicts, nothing is
    // written. The map then belongs to path.
    Saved save(const FilePath& path, const FileSet* kept, QString& failure);

    // An earlier run's edits taken back, as one undo step: they belong to
    // map, when its file is there, and are unsaved.
    void restored(const QString& map, const MapGrid& cells);

    // Follows the map's file on disk from now on, and whatever file the map
    // belongs to later.
    void startWatching();
    // Looks at the file now, as when a change has settled.
    void lookNow();

signals:
    // The map belongs to another file, or to none.
    void named();
    // What a change on disk did, in one line for the person.
    void told(const QString& line);
    // A merge with the file left cells both sides changed differently, or
    // findings neither side had; onDisk is what the file holds.
    void conflicted(const MergeResult& result, const MapGrid& onDisk);
    // The file was looked at, whatever was found.
    void looked();

private:
    struct Taken {
        bool conflicts = false;
    };
    // What the map belongs to on disk.
    struct FileState {
        FilePath path;
        FileVersion version;
        MapGrid cells{};
        bool gone = false;
    };
    // The map becomes cells and belongs to next, as one undo step.
    void switchTo(const QString& step, const MapGrid& cells, const FileState& next);
    // The file now holds theirs, a version not seen before: loaded, or
    // merged with the edits.
    Taken take(const MapGrid& theirs);
    // Whether path names the map's own file.
    bool isOwnFile(const FilePath& path) const;
    void belongTo(const FilePath& path);
    QString name() const;

    MapDocument& m_document;
    FileWatch m_watch;
    bool m_watching = false;
    Recovery* m_recovery = nullptr;
    FilePath m_path;
    // The version of the file last read or written: its cells are the base
    // of a merge with a change on disk. An empty version: not known.
    FileVersion m_version;
    MapGrid m_cells{};
    bool m_gone = false;           // the file went away while the map was open
    std::optional<FileVersion> m_unreadableTold;  // the version last said to be unreadable
};
