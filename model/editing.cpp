// Pen painting and the screen fill.
#include "editing.h"

#include <span>

namespace {

struct PenWrite {
    int dr;  // rows down from the anchor
    int dc;  // columns right of the anchor
};

// The order of the writes decides which cells of a square that crosses the
// last row or column get painted, so these lists are kept exactly as they are.
constexpr PenWrite kPen1[] = {{0, 0}};
constexpr PenWrite kPen2[] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
constexpr PenWrite kPen3[] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 2},
                              {2, 0}, {1, 2}, {2, 2}, {2, 1}};
constexpr PenWrite kPen4[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                              {0, 2}, {1, 2}, {2, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}};

std::span<const PenWrite> WriteList(std::int16_t penSize)
{
    switch (penSize) {
    case 1: return kPen1;
    case 2: return kPen2;
    case 3: return kPen3;
    case 4: return kPen4;
    default: return {};
    }
}

bool InGrid(int index)
{
    return index >= 0 && index < MAP_SIDE;
}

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
    for (const PenWrite& w : WriteList(state.PenSize)) {
        const int row = state.CursorRow + state.ScrollY + w.dr;
        const int column = state.CursorCol + state.ScrollX + w.dc;
        if (!InGrid(row) || !InGrid(column))
            return;
        state.MapCells[row][column] = state.SelectedTile;
    }
}

void FillScreen(EditorState& state)
{
    state.ScrollMax = SCROLL_MAX;
    FillVisibleBlock(state, state.SelectedTile);
    state.SelectedTile = 0;
    state.PenSize = 1;
}
