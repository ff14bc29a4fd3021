// The geometry every tile sheet of the game shares: tiles of 32 x 32 pixels,
// three to a row, tile index = sheet row x 3 + sheet column; the palette
// shows 13 rows of them. The window, the pictures of the command and the
// tileset a Tiled map names all take it from here.
#pragma once

constexpr int TILE_PX = 32;
constexpr int SHEET_COLUMNS = 3;
constexpr int SHEET_ROWS = 13;
constexpr int PALETTE_WIDTH = SHEET_COLUMNS * TILE_PX;  // 96
constexpr int PALETTE_HEIGHT = SHEET_ROWS * TILE_PX;    // 416
