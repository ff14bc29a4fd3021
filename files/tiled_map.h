// Tiled's maps, TMX (XML) and JSON: a map of the editor is an orthogonal
// map of at most 101 x 101 tiles of 32 x 32 with one tile layer and one
// tileset. Readers take bytes and fill a whole grid, leaving it untouched on
// failure; the caller names the file.
#pragma once

#include "map_formats.h"
#include "result.h"

#include "model/editor_state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The tile sheet a Tiled map refers to.
struct TiledTileset {
    QString image = QStringLiteral("zelkara-sheet.png");  // relative to the map
    int imageWidth = 96;
    int imageHeight = 416;
    int tileCount() const { return (imageWidth / 32) * (imageHeight / 32); }
};

// A Tiled map, orthogonal, 101 x 101 tiles of 32 x 32, one CSV tile layer,
// one tileset with firstgid 1: gid = tile + 1, so tile -1 is an empty cell.
// A cell below -1 has no gid: that is a failure naming the first such cells.
Result EncodeTmx(const MapGrid& cells, const TiledTileset& tileset, QByteArray& out);
Result EncodeTmj(const MapGrid& cells, const TiledTileset& tileset, QByteArray& out);

// A Tiled map of at most 101 x 101 tiles with one tile layer and at most one
// tileset; layer data in CSV, XML tiles or base64 (plain, zlib or gzip).
Result DecodeTmx(QByteArrayView bytes, MapGrid& cells);
Result DecodeTmj(QByteArrayView bytes, MapGrid& cells);
