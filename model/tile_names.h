// What each tile of the built-in sheet shows, in the editor's language, for
// those who hear the window rather than see it: the palette, the map and the
// chosen tile say their tiles by these names.
#pragma once

#include <cstdint>
#include <string>

// The name of a tile of the built-in sheet ("岩"); for any other value, and
// for every tile of a sheet of one's own, its number ("番号 40").
std::string TileName(std::int16_t tile, bool builtInSheet = true);
