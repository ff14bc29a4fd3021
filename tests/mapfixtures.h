// Map files for the tests that link the map files' library.
#pragma once

#include "fixtures.h"

#include "files/map_file.h"

inline bool WriteMap(const QString& path, const MapGrid& cells)
{
    return WriteAll(path, EncodeMapFile(cells));
}

// The editor's record as a save finds it after start: ScrollMax set, every
// cell 0 unless given.
inline EditorState SavableState(const MapGrid& cells = {})
{
    EditorState state;
    state.ScrollMax = SCROLL_MAX;
    state.MapCells = cells;
    return state;
}
