// Fuzzes the tile sheet: any bytes read as a picture and set as the palette,
// then a redraw of a grid whose visible cells come from the input too.
#include "gui/loadpicture.h"
#include "gui/tilesheet.h"
#include "ui/mapview.h"
#include "ui/picturebox.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>

#include <cstdint>
#include <cstdlib>

namespace {

struct Controls {
    PictureBox palette{{PALETTE_WIDTH, PALETTE_HEIGHT}};
    PictureBox view{{VIEW_CELLS * TILE_PX, VIEW_CELLS * TILE_PX}};
    PictureBox preview{{TILE_PX, TILE_PX}};
    QLabel column, row;
    MapViewControls controls{&palette, &view, &preview, {&column, &row}};
};

constexpr std::size_t kCellBytes = 2 * VIEW_CELLS * VIEW_CELLS;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Controls* ui = new Controls;
    // The last 450 bytes, where there are so many, are the visible cells.
    const std::size_t cellBytes = size > kCellBytes ? kCellBytes : 0;
    QByteArray picture(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size - cellBytes));
    QBuffer buffer(&picture);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    const Result loaded = ReadPicture(buffer, image);
    if (loaded) {
        if (image.width() > PICTURE_MAX_SIDE || image.height() > PICTURE_MAX_SIDE
            || qint64(image.width()) * image.height() > PICTURE_MAX_PIXELS)
            std::abort();
        ui->palette.setPicture(image);
    } else if (loaded.message().isEmpty() || !image.isNull()) {
        std::abort();
    }

    EditorState state;
    InitEditorState(state);
    const std::uint8_t* cells = data + (size - cellBytes);
    for (std::size_t k = 0; k + 1 < cellBytes; k += 2)
        state.MapCells[k / 2 / VIEW_CELLS][k / 2 % VIEW_CELLS] = static_cast<std::int16_t>(cells[k] | cells[k + 1] << 8);
    state.CursorCol = static_cast<std::int16_t>(size % 17) - 1;
    RedrawMapView(state, ui->controls);
    ShowTilePreview(ui->controls, 0, 0);
    return 0;
}
