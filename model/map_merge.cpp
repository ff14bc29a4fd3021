// The three-way merge of maps.
#include "map_merge.h"

#include <algorithm>
#include <string_view>

namespace {

std::vector<RuleFinding> NewFindings(const MapGrid& merged, const MapGrid& ours, const MapGrid& theirs)
{
    const std::span<const std::int16_t> floor = DefaultFloorTiles();
    const std::vector<RuleFinding> found = CheckPlacementRules(merged, floor);
    const std::vector<RuleFinding> sides[2] = {CheckPlacementRules(ours, floor), CheckPlacementRules(theirs, floor)};
    const auto isLimit = [](const RuleFinding& f) { return std::string_view(f.rule) == RULE_ENEMY_LIMIT; };
    std::ptrdiff_t sideLimit = 0;
    for (const auto& side : sides)
        sideLimit = std::max(sideLimit, std::count_if(side.begin(), side.end(), isLimit));
    std::vector<RuleFinding> fresh;
    std::ptrdiff_t limitSeen = 0;
    for (const RuleFinding& f : found) {
        if (isLimit(f)) {
            if (++limitSeen > sideLimit)
                fresh.push_back(f);
            continue;
        }
        const auto same = [&](const RuleFinding& g) {
            return std::string_view(g.rule) == f.rule && g.x == f.x && g.y == f.y && g.tile == f.tile;
        };
        if (std::none_of(sides[0].begin(), sides[0].end(), same) && std::none_of(sides[1].begin(), sides[1].end(), same))
            fresh.push_back(f);
    }
    return fresh;
}

} // namespace

MergeResult MergeMaps(const MapGrid* base, const MapGrid& ours, const MapGrid& theirs)
{
    MergeResult result;
    result.merged = ours;
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column) {
            const std::int16_t o = ours[row][column], t = theirs[row][column];
            if (o == t)
                continue;
            if (base && o == (*base)[row][column])
                result.merged[row][column] = t;
            else if (!base || t != (*base)[row][column])
                result.conflicts.push_back(
                    {column, row, base ? std::optional<std::int16_t>((*base)[row][column]) : std::nullopt, o, t});
        }
    result.newFindings = NewFindings(result.merged, ours, theirs);
    return result;
}
