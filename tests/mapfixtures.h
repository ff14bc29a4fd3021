// Map files for the tests that link the map files' library.
#pragma once

#include "fixtures.h"

#include "files/map_file.h"

inline bool WriteMap(const QString& path, const MapGrid& cells)
{
    return WriteAll(path, EncodeMapFile(cells));
}
