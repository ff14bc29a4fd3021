// The drawing operations of the window: the 15 x 15 map view with its two
// coordinate labels, the tile preview, and the palette selection.
#pragma once

#include "model/editor_state.h"

#include <QString>

#include <cstdint>

class PictureBox;
class QLabel;


// The controls the drawing operations work on.
struct MapViewControls {
    PictureBox* picA = nullptr;   // the palette, holding the tile sheet
    PictureBox* picB = nullptr;   // the map view, 480 x 480
    PictureBox* picC = nullptr;   // the preview of the selected tile
    QLabel* lblP[2] = {nullptr, nullptr};  // map column and map row under the cursor
    bool namedTiles = true;  // the built-in sheet, whose tiles have names; else numbers
};

// Copies the 225 visible cells' tiles from the palette into the view, writes
// the map cell under the cursor into the labels, and refreshes the view. The
// view, when it has the focus, tells assistive technology the cell under the
// cursor and its tile ("マップ X 7, Y 3: 岩"), and the note on that cell where
// there is one ("… : スライム — 6 体目の敵です…").
void RedrawMapView(const EditorState& state, const MapViewControls& controls, const QString& noteAtCursor = {});
// What the view says of the cell under the cursor: its place, its tile and
// the note on it.
QString SpokenCursorCell(const EditorState& state, bool namedTiles, const QString& noteAtCursor = {});

// Copies the 32 x 32 block at (x, y) of the palette into the preview.
void ShowTilePreview(const MapViewControls& controls, int x, int y);

// Selects the palette cell the pointer last moved over and previews it.
void SelectPaletteTile(EditorState& state, const MapViewControls& controls);
