// The three-way merge of maps.
#include "map_merge.h"

#include <algorithm>
#include <string_view>

// Settles two maps cell by cell against an optional base, then sifts out the rule findings that
// the merge itself brought about. MergeMaps checks both sides and the finished result against the
// same floor tiles, and NewFindings drops from the result's list what a side already had.
std::vector<RuleFinding> NewFindings(const std::vector<RuleFinding>& found, const std::vector<RuleFinding>& ours,
                                     const std::vector<RuleFinding>& theirs)
{
    const std::vector<RuleFinding>* sides[2] = {&ours, &theirs};
    const auto isLimit = [](const RuleFinding& f) { return std::string_view(f.rule) == RULE_ENEMY_LIMIT; };
    std::ptrdiff_t sideLimit = 0;
    for (const auto* side : sides)
        sideLimit = std::max(sideLimit, std::count_if(side->begin(), side->end(), isLimit));
    std::vector<RuleFinding> fresh;
    std::ptrdiff_t limitSeen = 0;
    for (const RuleFinding& f : found) {
        if (isLimit(f)) {
            // With 2 limit findings on one side and 3 on the other, a merged map with 5 yields its
            // fourth and fifth, in the order found.
            if (++limitSeen > sideLimit)
                fresh.push_back(f);
            continue;
        }
        const auto same = [&](const RuleFinding& g) {
            return std::string_view(g.rule) == f.rule && g.x == f.x && g.y == f.y && g.tile == f.tile;
        };
        if (std::none_of(ours.begin(), ours.end(), same) && std::none_of(theirs.begin(), theirs.end(), same))
            fresh.push_back(f);
    }
    return fresh;
}

MergeResult MergeMaps(const MapGrid* base, const MapGrid& ours, const MapGrid& theirs)
{
    MergeResult result;
    // Starting from ours, only cells taken from theirs need a write; conflicts keep ours.
    result.merged = ours;
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column) {
            const std::int16_t o = ours[row][column], t = theirs[row][column];
            if (o == t)
                continue;
            // Base 3, ours 3, theirs 7 gives 7; base 3, ours 7, theirs 3 passes both tests and
            // stays 7.
            if (base && o == (*base)[row][column])
                result.merged[row][column] = t;
            else if (!base || t != (*base)[row][column])
                result.conflicts.push_back(
                    {column, row, base ? std::optional<std::int16_t>((*base)[row][column]) : std::nullopt, o, t});
        }
    const std::span<const std::int16_t> floor = DefaultFloorTiles();
    result.oursFindings = CheckPlacementRules(ours, floor);
    result.theirsFindings = CheckPlacementRules(theirs, floor);
    result.newFindings = NewFindings(CheckPlacementRules(result.merged, floor), result.oursFindings, result.theirsFindings);
    return result;
}
