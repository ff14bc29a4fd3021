// The editor's one record: the map grid and every variable the window and the
// commands share. One instance lives for the whole run; everything reads and
// writes its fields directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int MAP_SIDE = 101;    // cells per side of the map grid
constexpr int VIEW_CELLS = 15;   // cells per side of the map view
constexpr std::int16_t SCROLL_MAX = 5;  // largest scroll offset the scroll bars allow

using MapGrid = std::array<std::array<std::int16_t, MAP_SIDE>, MAP_SIDE>;  // [row][column]

struct EditorState {             // the editor's fields, in their fixed order
    std::int16_t PaletteCol = 0, PaletteRow = 0, CursorCol = 0, CursorRow = 0, SelectedTile = 0;
    std::string MapPath;         // UTF-8
    std::int16_t FileNumber = 0, ScrollMax = 0;
    MapGrid MapCells{};
    std::int16_t ScrollX = 0, ScrollY = 0, PenSize = 0;
};

// A cell of the map by its row and column; inside the map both lie in
// 0..MAP_SIDE - 1.
struct MapCell {
    int row = 0;
    int column = 0;
    bool operator==(const MapCell&) const = default;
    bool inMap() const { return row >= 0 && row < MAP_SIDE && column >= 0 && column < MAP_SIDE; }
};

// The map cell under the cursor: the view's cell moved by the scroll
// offsets. It may lie outside the map where the cursor has left the view.
inline MapCell CursorCell(const EditorState& state)
{
    return {state.CursorRow + state.ScrollY, state.CursorCol + state.ScrollX};
}

// Start values: scroll maximum 5, the visible block cleared to tile 0,
// tile 0 selected, a 1 x 1 pen. Nothing else changes.
void InitEditorState(EditorState& state);
