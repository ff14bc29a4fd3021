// The writes of each way of changing cells, worked out before anything is
// changed: the pen, the fill of the view, a stamp, a cut, a flood fill, a
// whole map. The window's map document makes them as undo steps; PaintPen
// and FillScreen make the same writes straight in the record.
#pragma once

#include "cell_changes.h"
#include "editor_state.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// A rectangle of map cells, by its top-left cell and its size.
struct CellRect {
    int row = 0;
    int column = 0;
    int height = 0;
    int width = 0;
    bool operator==(const CellRect&) const = default;
};

// The rectangle between two corner cells, either way round.
CellRect RectBetween(int row1, int column1, int row2, int column2);

// A piece of a map to put elsewhere: its tiles row by row, and the cells it
// leaves as they are. A piece taken from the map has none of those; a copy
// of Tiled's whose selection was no rectangle has them where nothing was
// selected, and stamping it changes only the cells it holds.
struct Stamp {
    int height = 0;
    int width = 0;
    std::vector<std::int16_t> tiles;
    std::vector<bool> holes;  // empty, or one a tile: true where the stamp holds nothing

    bool empty() const { return tiles.empty(); }
    std::size_t index(int row, int column) const { return std::size_t(row) * std::size_t(width) + std::size_t(column); }
    std::int16_t at(int row, int column) const { return tiles[index(row, column)]; }
    bool hole(int row, int column) const { return !holes.empty() && holes[index(row, column)]; }
};

// The cells of the rectangle, the part of it inside the map.
Stamp TakeStamp(const MapGrid& cells, CellRect rect);

// SelectedTile into the PenSize x PenSize square at the cursor, in the pen's
// write order, up to the first cell outside the map.
std::vector<CellWrite> PenWrites(const EditorState& state);
// SelectedTile into the 15 x 15 cells the view shows.
std::vector<CellWrite> FillWrites(const EditorState& state);
// The stamp with its top-left at the map cell (row, column); cells that
// would fall outside the map, and the stamp's holes, are left out.
std::vector<CellWrite> StampWrites(const Stamp& stamp, int row, int column);
// Tile 0 over the rectangle, where it lies inside the map.
std::vector<CellWrite> ClearWrites(CellRect rect);
// tile into the map cell (row, column) of the view and every cell of the
// view joined to it side by side that holds the tile it holds; nothing out of
// the view. None when the cell is outside the view or holds tile already.
std::vector<CellWrite> FloodWrites(const EditorState& state, int row, int column, std::int16_t tile);
// Every cell of the grid: a map loaded or taken back.
std::vector<CellWrite> WholeGrid(const MapGrid& cells);

// Tiles replaced by others: each pair's first becomes its second, all pairs
// at once (3 -> 7 and 7 -> 3 swap them).
using TileReplacements = std::vector<std::pair<std::int16_t, std::int16_t>>;
// The writes that replace the tiles in the cells of area (its part inside
// the map), row by row.
std::vector<CellWrite> ReplaceWrites(const MapGrid& cells, const TileReplacements& replacements, CellRect area);
// The same made in the cells at once: how many changed.
int ReplaceTiles(MapGrid& cells, const TileReplacements& replacements, CellRect area);
// The whole map as a rectangle, and the 15 x 15 block the game takes.
constexpr CellRect kWholeMap{0, 0, MAP_SIDE, MAP_SIDE};
constexpr CellRect kGameBlock{0, 0, VIEW_CELLS, VIEW_CELLS};

// How many cells of area hold each value, in the order of the values.
using TileCounts = std::vector<std::pair<std::int16_t, int>>;
TileCounts CountTiles(const MapGrid& cells, CellRect area);
// How many cells of area hold the one value.
int CountTile(const MapGrid& cells, std::int16_t tile, CellRect area);
