// What an edit does to cells. A write puts a value into a cell; a change is
// a write that altered the cell, with its value before and after: what an
// undo step keeps, so that a step costs the cells it touched, not the grid.
#pragma once

#include "editor_state.h"

#include <cstdint>
#include <vector>

struct CellWrite {
    std::int16_t row;
    std::int16_t column;
    std::int16_t value;
};

struct CellChange {
    std::int16_t row;
    std::int16_t column;
    std::int16_t before;
    std::int16_t after;
};

// What the writes change in the cells, with each cell's value before and
// after; writes that leave a cell as it was are left out. Every list of
// writes in map_edits.h writes a cell once.
std::vector<CellChange> ChangesOf(const MapGrid& cells, const std::vector<CellWrite>& writes);

// How many cells hold different values in a and b.
int CellsDiffering(const MapGrid& a, const MapGrid& b);

// Makes the writes, in their order.
void Apply(MapGrid& cells, const std::vector<CellWrite>& writes);
// Puts back the values before the changes, or puts the values after them.
void RestoreBefore(MapGrid& cells, const std::vector<CellChange>& changes);
void RestoreAfter(MapGrid& cells, const std::vector<CellChange>& changes);
