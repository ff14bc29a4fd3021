// The block copy between picture boxes: pixels go over unchanged, with no
// scaling, transparency or blending.
#pragma once

#include <QImage>
#include <QRgb>

class PictureBox;

// Copies the width x height block at (xSrc, ySrc) of source's image to
// (x, y) of dest's image. Parts of the block outside the source image come
// out in the source box's background colour; parts outside the destination
// image are dropped. The destination is not refreshed.
void BitBlt(PictureBox& dest, int x, int y, int width, int height, const PictureBox& source, int xSrc,
            int ySrc);

// The same on bare RGB32 images, with the colour to use outside the source.
void CopyBlock(QImage& dest, int x, int y, int width, int height, const QImage& source, int xSrc, int ySrc,
               QRgb outside);
