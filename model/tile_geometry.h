// The geometry every tile sheet of the game shares: tiles of 32 x 32 pixels,
// three to a row, tile index = sheet row x 3 + sheet column; the palette
// shows 13 rows of them. The window, the pictures of the command and the
// tileset a Tiled map names all take it from here.
#pragma once

#include <cmath>
#include <cstdint>

constexpr int TILE_PX = 32;
constexpr int SHEET_COLUMNS = 3;
constexpr int SHEET_ROWS = 13;
constexpr int PALETTE_WIDTH = SHEET_COLUMNS * TILE_PX;  // 96
constexpr int PALETTE_HEIGHT = SHEET_ROWS * TILE_PX;    // 416

// A pointer's coordinate in pixels to a cell: the nearest whole pixel (halves
// to even), divided by 32, truncating toward zero. No bound is applied.
inline std::int16_t PixelToCell(double v)
{
    // nearbyint rounds halves to even in the default rounding mode.
    const double pixel = std::nearbyint(v);
    if (!(std::fabs(pixel) < 1e9))  // far beyond any screen; keeps the conversion defined
        return 0;
    return static_cast<std::int16_t>(static_cast<long long>(pixel) / TILE_PX);
}
