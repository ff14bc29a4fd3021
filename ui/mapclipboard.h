// The clipboard as the editor's tools use it. What goes out: a stamp as a
// piece of a Tiled map (Tiled's own "text/tmx", naming the sheet that the
// Tiled extension gives the maps it opens, so that Tiled pastes it as tiles
// of that tileset) and as the game's codes for any text editor. What comes
// in: a piece of a Tiled map, else the game's codes; anything else, or too
// much of it, is refused with the reason.
#pragma once

#include "files/result.h"
#include "model/map_edits.h"

namespace MapClipboard {

// Tiled's own type for a piece of a map on the clipboard.
inline constexpr char kTmxMime[] = "text/tmx";

// Puts the stamp on the clipboard in both forms.
Result copy(const Stamp& stamp);
// The map on the clipboard as a stamp.
Result paste(Stamp& stamp);

} // namespace MapClipboard
