// The frames of marked cells.
#include "cellframe.h"

#include "model/tile_geometry.h"

#include <QImage>
#include <QRect>

#include <utility>

void FrameCell(QImage& image, int column, int row, std::uint32_t colour)
{
    const QRect cell(column * TILE_PX, row * TILE_PX, TILE_PX, TILE_PX);
    // A cell cut by the image's edge is skipped whole, so each setPixel below stays inside the
    // image.
    if (!image.rect().contains(cell))
        return;
    const QRgb outer = colour, inner = qRgb(0, 0, 0);
    // For cell (0, 0) the rings span pixels 0 to 31, 1 to 30 and 2 to 29.
    for (const auto& [ring, ringColour] : {std::pair{cell, outer}, std::pair{cell.adjusted(1, 1, -1, -1), outer},
                                           std::pair{cell.adjusted(2, 2, -2, -2), inner}})
        for (int k = 0; k < ring.width(); ++k) {
            // One k walks all four sides, which works only while the rings are square.
            image.setPixel(ring.left() + k, ring.top(), ringColour);
            image.setPixel(ring.left() + k, ring.bottom(), ringColour);
            image.setPixel(ring.left(), ring.top() + k, ringColour);
            image.setPixel(ring.right(), ring.top() + k, ringColour);
        }
}
