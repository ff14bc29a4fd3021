// The cells an edit changed.
#include "cell_changes.h"

std::vector<CellChange> ChangedCells(const MapGrid& before, const MapGrid& after)
{
    std::vector<CellChange> changes;
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column)
            if (before[row][column] != after[row][column])
                changes.push_back({std::int16_t(row), std::int16_t(column), before[row][column], after[row][column]});
    return changes;
}

void RestoreBefore(MapGrid& cells, const std::vector<CellChange>& changes)
{
    for (const CellChange& c : changes)
        cells[c.row][c.column] = c.before;
}

void RestoreAfter(MapGrid& cells, const std::vector<CellChange>& changes)
{
    for (const CellChange& c : changes)
        cells[c.row][c.column] = c.after;
}
