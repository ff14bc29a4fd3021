// A three-way merge of two maps that come from one, cell by cell over the
// whole map, with the game's rules: what the command's merge and the
// window's merge view both do.
#pragma once

#include "editor_state.h"
#include "game_rules.h"

#include <optional>
#include <vector>

struct MergeConflict {
    int x;
    int y;
    std::optional<std::int16_t> base;  // none without a common ancestor
    std::int16_t ours;
    std::int16_t theirs;
};

struct MergeResult {
    MapGrid merged{};
    std::vector<MergeConflict> conflicts;  // row by row; merged holds ours there
    std::vector<RuleFinding> newFindings;  // the merged map's, that neither side has
    std::vector<RuleFinding> oursFindings, theirsFindings;  // each side's own
    bool clean() const { return conflicts.empty() && newFindings.empty(); }
};

// A cell changed on one side takes that side; changed alike on both, that
// value; changed differently, a conflict, and ours. Without a base (git's
// add/add) only cells alike on both sides merge. A finding of the game's
// rules counts as new when neither side has it (by rule, cell and tile; for
// the enemy limit, by count: those past the larger side's).
MergeResult MergeMaps(const MapGrid* base, const MapGrid& ours, const MapGrid& theirs);

// Those of found (the findings of a map merged from two sides) that neither
// side has, as MergeMaps counts them: by rule, cell and tile, and for the
// enemy limit by count. The messages' language does not matter.
std::vector<RuleFinding> NewFindings(const std::vector<RuleFinding>& found, const std::vector<RuleFinding>& ours,
                                     const std::vector<RuleFinding>& theirs);
