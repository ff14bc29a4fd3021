// The block copy.
#include "copyblock.h"

#include "tilesheet.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// The copy in pixels of one size: 32 bits (RGB32) or 8 (a colour index).
template <typename Pixel>
void CopyPixels(QImage& dest, int x, int y, int width, int height, const QImage& source, int xSrc, int ySrc,
                Pixel outside)
{
    // Clip the block to the destination, in 64 bits so that no offset can wrap.
    const qint64 left = std::max<qint64>(x, 0);
    const qint64 top = std::max<qint64>(y, 0);
    const qint64 right = std::min<qint64>(qint64(x) + width, dest.width());
    const qint64 bottom = std::min<qint64>(qint64(y) + height, dest.height());
    if (left >= right || top >= bottom)
        return;

    // The source columns of the clipped block, split into the part inside the
    // source image and the parts left and right of it.
    const qint64 srcLeft = qint64(xSrc) + (left - x);
    const qint64 srcRight = srcLeft + (right - left);
    const qint64 inLeft = std::clamp<qint64>(srcLeft, 0, source.width());
    const qint64 inRight = std::clamp<qint64>(srcRight, 0, source.width());

    uchar* destBits = dest.bits();
    const qsizetype destStride = dest.bytesPerLine();
    const uchar* srcBits = source.constBits();
    const qsizetype srcStride = source.bytesPerLine();

    // The usual case, a whole tile block inside both images: a copy of a size
    // known here is a few vector moves per scan line, with nothing to check.
    if (right - left == 32 && srcLeft == inLeft && srcRight == inRight && ySrc + (top - y) >= 0
        && ySrc + (bottom - y) <= source.height()) {
        uchar* out = destBits + top * destStride + left * qsizetype(sizeof(Pixel));
        const uchar* in = srcBits + (ySrc + (top - y)) * srcStride + inLeft * qsizetype(sizeof(Pixel));
        for (qint64 row = top; row < bottom; ++row, out += destStride, in += srcStride)
            std::memcpy(out, in, 32 * sizeof(Pixel));
        return;
    }

    for (qint64 row = top; row < bottom; ++row) {
        Pixel* out = reinterpret_cast<Pixel*>(destBits + row * destStride) + left;
        const qint64 srcRow = qint64(ySrc) + (row - y);
        if (srcRow < 0 || srcRow >= source.height() || inLeft >= inRight) {
            std::fill(out, out + (right - left), outside);
            continue;
        }
        const Pixel* in = reinterpret_cast<const Pixel*>(srcBits + srcRow * srcStride);
        out = std::fill_n(out, inLeft - srcLeft, outside);
        std::memcpy(out, in + inLeft, (inRight - inLeft) * sizeof(Pixel));
        std::fill_n(out + (inRight - inLeft), srcRight - inRight, outside);
    }
}

} // namespace

void CopyBlock(QImage& dest, int x, int y, int width, int height, const QImage& source, int xSrc, int ySrc,
               uint outside)
{
    Q_ASSERT(dest.format() == source.format());
    if (dest.format() == QImage::Format_Indexed8) {
        CopyPixels<uchar>(dest, x, y, width, height, source, xSrc, ySrc, uchar(outside));
        return;
    }
    Q_ASSERT(dest.format() == QImage::Format_RGB32);
    CopyPixels<QRgb>(dest, x, y, width, height, source, xSrc, ySrc, outside);
}

void DrawCells(QImage& dest, const MapGrid& cells, int firstRow, int firstColumn, int rows, int columns,
               const QImage& palette, uint outside)
{
    for (int i = 0; i < rows; ++i) {
        const auto& row = cells[firstRow + i];
        for (int j = 0; j < columns; ++j) {
            const QPoint block = TileBlock(row[firstColumn + j]);
            CopyBlock(dest, j * TILE_PX, i * TILE_PX, TILE_PX, TILE_PX, palette, block.x(), block.y(), outside);
        }
    }
}

QImage PaletteImage(const QImage& picture, QSize size, QRgb background)
{
    // A picture of the box's size covers it all: no background shows.
    if (picture.size() == size)
        return picture.convertToFormat(QImage::Format_RGB32);
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    if (picture.isNull())
        return image;
    const QImage visible = picture.copy(QRect(QPoint(0, 0), size).intersected(picture.rect()));
    QPainter painter(&image);
    painter.drawImage(0, 0, visible.convertToFormat(QImage::Format_RGB32));
    painter.end();
    return image;
}

QImage IndexedPaletteImage(const QImage& picture, QSize size, QRgb background)
{
    QList<QRgb> colours;
    QImage indexed;
    if (picture.format() == QImage::Format_Indexed8) {
        indexed = picture;
        for (QRgb colour : picture.colorTable())
            colours << (colour | 0xff000000u);  // as the RGB32 palette has it: opaque
    } else {
        // Few colours in another format: a table of them, in order of first use.
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        QHash<QRgb, int> index;
        for (int y = 0; y < rgb.height() && colours.size() <= 255; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width() && colours.size() <= 255; ++x)
                if (!index.contains(line[x])) {
                    index.insert(line[x], int(colours.size()));
                    colours << line[x];
                }
        }
        if (colours.size() > 255)
            return {};
        indexed = rgb.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither | Qt::AvoidDither);
    }
    if (colours.size() > 255)
        return {};
    const uchar outside = uchar(colours.size());
    colours << (background | 0xff000000u);
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable(colours);
    image.fill(outside);
    const int width = std::min(size.width(), indexed.width());
    for (int y = 0; y < std::min(size.height(), indexed.height()); ++y)
        std::memcpy(image.scanLine(y), indexed.constScanLine(y), size_t(width));
    return image;
}
