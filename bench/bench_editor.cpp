// The editing operations, the export and a save-and-load round trip.
#include "model/editing.h"
#include "files/map_file.h"
#include "files/text_export.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times pen strokes, a screen fill, the text export and a write-then-read of a map file. Each
// benchmark builds its own data before the timed loop, so setup is not counted and nothing is
// shared between them. DoNotOptimize keeps the compiler from dropping work whose result is
// otherwise unused.
void BM_PaintPen4(benchmark::State& s)
{
    EditorState state;
    InitEditorState(state);
    state.PenSize = 4;
    state.SelectedTile = 7;
    std::int16_t column = 0;
    for (auto _ : s) {
        state.CursorCol = column;
        column = static_cast<std::int16_t>((column + 1) % VIEW_CELLS);
        PaintPen(state);
        benchmark::DoNotOptimize(state.MapCells);
    }
}
BENCHMARK(BM_PaintPen4);

void BM_FillScreen(benchmark::State& s)
{
    EditorState state;
    InitEditorState(state);
    for (auto _ : s) {
        state.SelectedTile = 3;
        FillScreen(state);
        benchmark::DoNotOptimize(state.MapCells);
    }
}
BENCHMARK(BM_FillScreen);

void BM_ExportMapText(benchmark::State& s)
{
    MapGrid cells{};
    for (int r = 0; r < VIEW_CELLS; ++r)
        for (int c = 0; c < VIEW_CELLS; ++c)
            cells[r][c] = static_cast<std::int16_t>((r * VIEW_CELLS + c) % 39);
    for (auto _ : s)
        benchmark::DoNotOptimize(ExportMapText(cells));
}
BENCHMARK(BM_ExportMapText);

void BM_SaveAndLoad(benchmark::State& s)
{
    QTemporaryDir dir;
    const FilePath path = FilePath::fromText(dir.filePath("bench.dat"));
    EditorState state;
    InitEditorState(state);
    for (auto _ : s) {
        // A failed write skips the read. Each pass saves the state that the last one loaded, and
        // SkipWithError ends the loop.
        if (!WriteMapFile(path, state) || !ReadMapFile(path, state))
            s.SkipWithError("save or load failed");
    }
}
BENCHMARK(BM_SaveAndLoad);

} // namespace
