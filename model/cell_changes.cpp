// Writes made, and changes made and taken back.
#include "cell_changes.h"

// Turns writes into records of before and after, and moves a grid either way between the two.
// ChangesOf compares with the grid as it stands, so it has to run before Apply: afterwards, with
// each cell written once, every write matches its cell and the list comes out empty. Rows and
// columns are used as indices unchecked.
std::vector<CellChange> ChangesOf(const MapGrid& cells, const std::vector<CellWrite>& writes)
{
    std::vector<CellChange> changes;
    changes.reserve(writes.size());
    for (const CellWrite& w : writes)
        if (cells[w.row][w.column] != w.value)
            changes.push_back({w.row, w.column, cells[w.row][w.column], w.value});
    return changes;
}

int CellsDiffering(const MapGrid& a, const MapGrid& b)
{
    int differing = 0;
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column)
            differing += a[row][column] != b[row][column];
    return differing;
}

void Apply(MapGrid& cells, const std::vector<CellWrite>& writes)
{
    for (const CellWrite& w : writes)
        cells[w.row][w.column] = w.value;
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
