// The editor's two operations that change map cells while the user
// edits: the square pen and the fill of the visible block, straight into the
// record. Their writes are in map_edits.h, which the window's undo steps use.
#pragma once

#include "editor_state.h"

// Writes SelectedTile into the PenSize x PenSize square whose top-left cell is
// the map cell under the cursor. Stops silently at the first cell of the
// write order that lies outside the grid; a pen size outside 1..4 writes nothing.
void PaintPen(EditorState& state);

// Writes SelectedTile into the 15 x 15 cells the view shows, then selects
// tile 0 and the 1 x 1 pen again. The scroll offsets must lie in 0..ScrollMax.
void FillScreen(EditorState& state);
// What the fill does besides its writes (FillWrites): tile 0 and the 1 x 1
// pen chosen again.
void AfterFillScreen(EditorState& state);
