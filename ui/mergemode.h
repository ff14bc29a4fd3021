// Git's merge tool in the window: the merged map of a three-way merge, its
// open conflicts and the findings the merge brought framed over the view
// (as the command's pictures frame them). A side is taken for the conflicts
// of an area, or for all of them, as one undo step; the next conflict is
// found in reading order from a cell; the merged map is written to the
// path git named, in the format its name gives.
#pragma once

#include "mapdocument.h"

#include "files/file_path.h"
#include "files/whole_file.h"
#include "model/map_edits.h"
#include "model/map_merge.h"

#include <optional>
#include <vector>

class QImage;

class MergeMode {
public:
    enum class Side { Ours, Theirs };

    // Puts the merged map into the document's record (the map the window
    // starts with, no undo step).
    MergeMode(MapDocument& document, const MergeResult& result, FilePath mergedPath);

    const FilePath& mergedPath() const { return m_path; }
    const std::vector<MergeConflict>& openConflicts() const { return m_open; }

    // Frames the open conflicts and the findings inside the view, which
    // shows the map from (scrollY, scrollX).
    void drawMarks(QImage& view, int scrollX, int scrollY) const;

    // Takes the side for the open conflicts inside area, or for every one
    // without an area: one undo step. True when a conflict was taken.
    bool takeSide(Side side, std::optional<CellRect> area);

    // The open conflict that follows the cell in reading order, and after
    // the last the first, among those whose cells lie in the top-left reach
    // x reach cells; none when none does. beyondReach gets those that lie
    // outside it.
    std::optional<MapCell> nextConflict(MapCell from, int reach, std::vector<MapCell>& beyondReach) const;

    // Writes the merged map. status() is 0 once it has been written with
    // no conflict open, else 1.
    WriteOutcome save();
    int status() const { return m_savedResolved ? 0 : 1; }

private:
    MapDocument& m_document;
    FilePath m_path;
    std::vector<MergeConflict> m_open;  // not yet given a side
    std::vector<RuleFinding> m_findings;
    bool m_savedResolved = false;
};
