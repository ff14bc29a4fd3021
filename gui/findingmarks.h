// The marks of the cells the game's rules find fault with, drawn over the
// tiles of a picture of the map. Each rule has a shape of its own, black on
// a white edge, so that the rules are told apart by shape and not by colour,
// and show on a tile of any colour:
//   floor-at-1-1     three bars across the foot of the cell (not floor)
//   enemy-limit      a cross over the cell (one enemy too many)
//   top-left-frame   a triangle in the top-left corner (place the top-left)
//   no-code          a ring in the middle (no code of its own)
#pragma once

#include <string_view>

class QPainter;

// Marks the 32 x 32 cell at (column, row) of the 15 x 15 cells the painter
// paints on, for the rule. A cell outside them is left alone.
void MarkFinding(QPainter& painter, int column, int row, std::string_view rule);
// Marks a cell that holds the tile being looked for (the replace window's):
// a square in its bottom-right corner, black on white.
void MarkFound(QPainter& painter, int column, int row);
