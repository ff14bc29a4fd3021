// The frames that mark cells in a picture of a map: a changed or
// conflicting cell, and a cell of a finding that a merge brought. The
// command's pictures and the window's merge view draw the same frames.
// The colours are plain numbers, so that code without Qt Gui (the command)
// can name them.
#pragma once

#include <cstdint>

class QImage;

// Magenta outside, black within, so that it shows on a tile of any colour.
constexpr std::uint32_t kChangedFrame = 0xffff00ffu;  // 0xAARRGGBB
// Yellow outside, black within.
constexpr std::uint32_t kFindingFrame = 0xffffdc00u;

// Frames the 32 x 32 cell at (column, row) of image (RGB32): its two outer
// rings of pixels in the colour, the next black. A cell outside the image
// is left alone.
void FrameCell(QImage& image, int column, int row, std::uint32_t colour);
