// Pen painting and the screen fill, straight into the record.
#include "editing.h"

#include "map_edits.h"

namespace {

// The fill and the start state share these steps; only the tile differs.
void FillVisibleBlock(EditorState& state, std::int16_t tile)
{
    for (int i = 0; i < VIEW_CELLS; ++i)
        for (int j = 0; j < VIEW_CELLS; ++j)
            state.MapCells[state.ScrollY + i][state.ScrollX + j] = tile;
}

} // namespace

void InitEditorState(EditorState& state)
{
    state.ScrollMax = SCROLL_MAX;
    FillVisibleBlock(state, 0);
    state.SelectedTile = 0;
    state.PenSize = 1;
}

void PaintPen(EditorState& state)
{
    Apply(state.MapCells, PenWrites(state));
}

void FillScreen(EditorState& state)
{
    Apply(state.MapCells, FillWrites(state));
    AfterFillScreen(state);
}

void AfterFillScreen(EditorState& state)
{
    state.ScrollMax = SCROLL_MAX;
    state.SelectedTile = 0;
    state.PenSize = 1;
}
