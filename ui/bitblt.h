// The block copy between picture boxes.
#pragma once

class PictureBox;

// Copies the width x height block at (xSrc, ySrc) of source's image to
// (x, y) of dest's image. Pixels of the block outside the source image come
// out in the source box's background colour; those outside the destination
// image are dropped. The destination is not refreshed.
void BitBlt(PictureBox& dest, int x, int y, int width, int height, const PictureBox& source, int xSrc,
            int ySrc);
