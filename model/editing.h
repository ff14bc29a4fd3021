// The square pen and the fill of the visible block made straight in the
// record, with no undo. The window makes the same writes (map_edits.h)
// through its map document, as undo steps; these make them where no
// document is (the tests of the pen's write order, the benchmarks).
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
