// The cells one edit changed, with their values before and after: what an
// undo step keeps, so that a step costs the cells it touched, not the grid.
#pragma once

#include "editor_state.h"

#include <cstdint>
#include <vector>

struct CellChange {
    std::int16_t row;
    std::int16_t column;
    std::int16_t before;
    std::int16_t after;
};

// Every cell whose value differs between the two grids, row by row.
std::vector<CellChange> ChangedCells(const MapGrid& before, const MapGrid& after);

// Puts back the values before the changes, or puts the values after them.
void RestoreBefore(MapGrid& cells, const std::vector<CellChange>& changes);
void RestoreAfter(MapGrid& cells, const std::vector<CellChange>& changes);
