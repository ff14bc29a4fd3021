// Tiled's maps, TMX (XML) and JSON: a map of the editor is an orthogonal
// map of at most 101 x 101 tiles of 32 x 32 with one tile layer and one
// tileset. Readers take bytes and fill a whole grid, leaving it untouched on
// failure; the caller names the file.
#pragma once

#include "map_formats.h"
#include "result.h"

#include "model/editor_state.h"
#include "model/map_edits.h"
#include "model/tile_geometry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The name of the built-in sheet as a picture beside the maps that name it.
inline constexpr char kBuiltInSheetName[] = "zelkara-sheet.png";

// The tile sheet a Tiled map refers to: by default the built-in sheet beside
// the map.
struct TiledTileset {
    QString image = QLatin1String(kBuiltInSheetName);  // relative to the map
    int imageWidth = PALETTE_WIDTH;
    int imageHeight = PALETTE_HEIGHT;
    int tileCount() const { return (imageWidth / TILE_PX) * (imageHeight / TILE_PX); }
};

// A Tiled map, orthogonal, 101 x 101 tiles of 32 x 32, one CSV tile layer,
// one tileset with firstgid 1: gid = tile + 1, so tile -1 is an empty cell.
// A cell below -1 has no gid: that is a failure naming the first such cells.
Result EncodeTmx(const MapGrid& cells, const TiledTileset& tileset, QByteArray& out);
Result EncodeTmj(const MapGrid& cells, const TiledTileset& tileset, QByteArray& out);
// A piece of a map as a Tiled map of its size, as Tiled's copy puts one on
// the clipboard.
Result EncodeTmxPiece(const Stamp& piece, const TiledTileset& tileset, QByteArray& out);

// A Tiled map of at most 101 x 101 tiles with one tile layer and one
// tileset (or the same sheet as several, read as one, with a notice); layer
// data in CSV, XML tiles or base64 (plain, zlib or gzip). folder is where
// the map's own paths are relative to (its tileset files, its sheets).
Result DecodeTmx(QByteArrayView bytes, MapGrid& cells, const QString& folder = {});
Result DecodeTmj(QByteArrayView bytes, MapGrid& cells, const QString& folder = {});
// A piece of a map: a TMX map of any size up to 101 x 101 whose one tileset
// (in it, or in a tileset file named by its full path) has tiles of 32 x 32
// three to a row, as a piece of its size; a cell of no tile is a hole.
Result DecodeTmxPiece(QByteArrayView bytes, Stamp& piece);
