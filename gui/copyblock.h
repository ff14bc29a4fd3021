// The block copy: pixels go over unchanged, with no scaling, transparency or
// blending. The window's picture boxes and the command line's renderer both
// draw the map with it, so that they give the same pixels.
#pragma once

#include "model/editor_state.h"

#include <QImage>
#include <QRgb>
#include <QSize>

// Copies the width x height block at (xSrc, ySrc) of source to (x, y) of
// dest, both RGB32 or both 8-bit indexed with one colour table. Pixels of the
// block outside the source come out as the pixel outside (a QRgb, or a
// colour index); those outside the destination are dropped.
void CopyBlock(QImage& dest, int x, int y, int width, int height, const QImage& source, int xSrc, int ySrc,
               uint outside);

// Draws rows x columns cells of the map, from (firstRow, firstColumn), into
// dest from its top-left, one tile block copy a cell, row by row, each row
// left to right. palette is the tile sheet as the palette holds it (see
// PaletteImage); cells outside it come out in the colour outside.
void DrawCells(QImage& dest, const MapGrid& cells, int firstRow, int firstColumn, int rows, int columns,
               const QImage& palette, uint outside);

// A picture as a box of the given size holds it: its top-left part on the
// background colour, opaque RGB32, so that tile copies are straight
// scan-line copies.
QImage PaletteImage(const QImage& picture, QSize size, QRgb background);

// The same in 8 bits a pixel, for a picture of at most 255 colours: its
// colour table, opaque, with the background after it. A null image when
// the picture has more colours.
QImage IndexedPaletteImage(const QImage& picture, QSize size, QRgb background);
