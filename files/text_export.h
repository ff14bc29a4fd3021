// The text export: the top-left 15 x 15 cells of the map as the two-character
// tile codes of the game's map data, one line per map row.
#pragma once

#include "model/editor_state.h"

#include <cstdint>
#include <string>

// The code of one cell value: "01".."16" for tiles 0..15, "17" for tile 27,
// "18" for tile 29, and the value in plain decimal for anything else.
std::string TextExportCode(std::int16_t value);

// Rows 0..14, columns 0..14, whatever the scroll position; lines end in "\r\n".
std::string ExportMapText(const MapGrid& cells);
