// Where a tile lies in the tile sheet: tiles of 32 x 32 pixels, three to a
// row, tile index = sheet row x 3 + sheet column.
#pragma once

#include "model/tile_geometry.h"

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QString>

#include <cstdint>

// Top-left pixel of tile t's block. Quotient and remainder follow the sign
// of t, so negative tiles lie left of or above the sheet. Worked out wide
// enough that no tile value overflows: every tile outside 0..38 lies outside
// the palette and draws in its background colour.
constexpr QPoint TileBlock(std::int16_t t)
{
    return {(t % SHEET_COLUMNS) * TILE_PX, (t / SHEET_COLUMNS) * TILE_PX};
}

// What the palette shows outside the sheet where no window gives a colour:
// the window background of Qt's standard palette, as the window shows it.
constexpr QRgb DEFAULT_BACKGROUND = qRgb(255, 255, 255);

// An image carried inside the program, in a format Qt Gui reads itself
// ("bmp" or "png").
QImage BuiltInImage(const QString& path, const char* format);

// The tile sheet carried inside the program.
QImage BuiltInTileSheet();
