// Map files for the tests that link the map files' library.
#pragma once

#include "fixtures.h"

#include "files/map_file.h"

// A TMX map of the size given, orthogonal with tiles of 32 x 32, holding
// the tilesets and layers given, as Tiled writes one.
inline QByteArray TmxMap(int width, int height, const QByteArray& inside)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"" + QByteArray::number(width) + "\" height=\"" + QByteArray::number(height)
        + "\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\">\n" + inside + "</map>\n";
}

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
