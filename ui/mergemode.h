// Git's merge tool in the window: the merged map of a three-way merge, its
// open conflicts and the findings the merge brought framed over the view
// (as the command's pictures frame them). A side is taken for the conflicts
// of an area, or for all of them, as one undo step whose undo opens them
// again; the next conflict is found in reading order from a cell, over the
// whole map; the merged map is written to the path git named, in the format
// its name gives, and git is told it is resolved only when no conflict and
// no finding the merge brought is left (or the person chose to keep the
// findings).
#pragma once

#include "mapdocument.h"

#include "files/file_path.h"
#include "files/whole_file.h"
#include "model/map_edits.h"
#include "model/map_merge.h"

#include <QObject>

#include <optional>
#include <vector>

class QImage;

class MergeMode : public QObject {
    Q_OBJECT

public:
    enum class Side { Ours, Theirs };
    // Git's merge tool, or the map's own file changed on disk by another
    // program while the map had edits: the same conflicts and keys; only
    // git's merge writes its own file and tells git.
    enum class Kind { Git, OnDisk };

    // Git's: puts the merged map into the document (the map the window
    // starts with, no undo step).
    MergeMode(MapDocument& document, const MergeResult& result, FilePath mergedPath, QObject* parent = nullptr);
    // The file's: the merge is already in the document, as a step of its
    // own; the conflicts are its.
    MergeMode(MapDocument& document, const MergeResult& result, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    // Another merge with the file on disk, which now holds onDisk: its
    // conflicts join the list (a cell listed already takes the new sides and
    // opens again); a conflict still open takes the file's tile as its side,
    // and is settled where that is the map's own.
    void addConflicts(const MergeResult& result, const MapGrid& onDisk);

    const FilePath& mergedPath() const { return m_path; }
    // Every conflict of the merge, open or given a side, row by row.
    const std::vector<MergeConflict>& conflicts() const { return m_conflicts; }
    bool isOpen(std::size_t conflict) const { return m_open[conflict]; }
    int openCount() const;
    // The findings of the map as it is now that neither side has: those the
    // merge brought and nobody has mended yet.
    const std::vector<RuleFinding>& findings() const { return m_findings; }

    // Frames the open conflicts and the findings inside the view, which
    // shows the map from (scrollY, scrollX).
    void drawMarks(QImage& view, int scrollX, int scrollY) const;
    // What a screen reader hears of a cell: its conflict's three sides, or
    // nothing; tiles by name, or by number for a sheet of one's own.
    QString noteAt(MapCell cell, bool namedTiles) const;

    // Takes the side for the open conflicts inside area, or for every one
    // without an area: one undo step, whose undo opens them again. How many
    // conflicts were taken.
    int takeSide(Side side, std::optional<CellRect> area);

    // The open conflict that follows the cell in reading order, and after
    // the last the first; none when none is open.
    std::optional<MapCell> nextConflict(MapCell from) const;

    // The person's choice to tell git the merge is resolved with the
    // findings it brought left in the map.
    void keepFindings(bool kept);
    bool findingsKept() const { return m_findingsKept; }

    // Whether git would take the map as it is now: no conflict open, and no
    // finding the merge brought, unless kept.
    bool resolved() const;
    // What git will be told: "解決しました", or what is left.
    QString verdict() const;

    // Writes the merged map. status() is 0 once it has been written resolved,
    // else 1.
    WriteOutcome save();
    int status() const { return m_savedResolved ? 0 : 1; }

signals:
    // The open conflicts or the findings changed.
    void changed();

private:
    void recheck();

    MapDocument& m_document;
    Kind m_kind;
    FilePath m_path;
    std::vector<MergeConflict> m_conflicts;
    std::vector<bool> m_open;  // per conflict: not yet given a side
    std::vector<RuleFinding> m_oursFindings, m_theirsFindings;
    std::vector<RuleFinding> m_findings;
    bool m_findingsKept = false;
    bool m_savedResolved = false;
};
