// The map view: the 225 tile copies of one redraw and the whole redraw, each
// against a plain copy of one 480 x 480 frame.
#include "figures.h"
#include "ratios.h"

#include "gui/tilesheet.h"
#include "ui/bitblt.h"
#include "ui/mapview.h"
#include "ui/picturebox.h"

#include <QLabel>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times a bulk copy of one frame, the 225 tile copies that fill such a frame, and a whole
// RedrawMapView. VariedState builds the map for the last two before their timing starts. The
// results meet in the AddRatio calls at the end, which set each of the two against the plain copy,
// so that the figures depend less on the machine's speed.
constexpr int kFrame = VIEW_CELLS * TILE_PX;  // 480

void BM_FrameMemcpy(benchmark::State& s)
{
    std::vector<QRgb> from(kFrame * kFrame, 0x123456), to(kFrame * kFrame);
    for (auto _ : s) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(QRgb));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpy);

// A map that uses every tile of the sheet.
EditorState VariedState()
{
    EditorState state;
    InitEditorState(state);
    // Each row starts seven tiles after the one above, so neighbouring cells differ: row 5 opens
    // with 35 to 38 and goes on from 0.
    for (int r = 0; r < MAP_SIDE; ++r)
        for (int c = 0; c < MAP_SIDE; ++c)
            state.MapCells[r][c] = static_cast<std::int16_t>((r * 7 + c) % 39);
    return state;
}

void BM_TileCopies(benchmark::State& s)
{
    const EditorState state = VariedState();
    PictureBox palette({PALETTE_WIDTH, PALETTE_HEIGHT}), view({kFrame, kFrame});
    palette.setPicture(BuiltInTileSheet());
    for (auto _ : s) {
        for (int i = 0; i < VIEW_CELLS; ++i)
            for (int j = 0; j < VIEW_CELLS; ++j) {
                const QPoint block = TileBlock(state.MapCells[i][j]);
                BitBlt(view, j * TILE_PX, i * TILE_PX, TILE_PX, TILE_PX, palette, block.x(), block.y());
            }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TileCopies);

void BM_RedrawMapView(benchmark::State& s)
{
    EditorState state = VariedState();
    PictureBox palette({PALETTE_WIDTH, PALETTE_HEIGHT}), view({kFrame, kFrame}), preview({TILE_PX, TILE_PX});
    QLabel column, row;
    palette.setPicture(BuiltInTileSheet());
    MapViewControls controls{&palette, &view, &preview, {&column, &row}};
    std::int16_t cursor = 0;
    for (auto _ : s) {
        state.CursorCol = cursor;  // the labels change as they do under a moving pointer
        cursor = static_cast<std::int16_t>((cursor + 1) % VIEW_CELLS);
        RedrawMapView(state, controls);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedrawMapView);

// This initializer runs before main and so registers the ratios in time. AddRatio returns true,
// which lets && go on to the second. The quoted names must equal the benchmark functions' names,
// because main skips a ratio it finds no time for.
const bool kRatios = AddRatio({"225 tile copies of one redraw / memcpy of a 480x480 frame", "BM_TileCopies",
                               "BM_FrameMemcpy", target::TileCopiesPerFrameMemcpy})
    && AddRatio({"whole RedrawMapView / memcpy of a 480x480 frame", "BM_RedrawMapView", "BM_FrameMemcpy",
                 target::RedrawPerFrameMemcpy});

} // namespace
