// Reading a map from a file of any of the formats, and the bytes of a map in
// any of them: what the command line does for each input and output.
#pragma once

#include "file_path.h"
#include "map_formats.h"
#include "result.h"
#include "tiled_map.h"

#include "model/editor_state.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Reads the map at path in the format its extension names. Only a regular
// file (or a link to one) is read, and a text format only up to
// MAX_TEXT_MAP_BYTES. base supplies the cells a file of codes leaves out. On
// failure the message is the reason alone; the caller names the file.
Result ReadMap(const FilePath& path, const MapGrid* base, MapGrid& cells);
// Reads the map at path in the given format, whatever its name: a merge
// driver's temporary file has a name that tells none.
Result ReadMapAs(const FilePath& path, MapFormat format, const MapGrid* base, MapGrid& cells);
// The map in bytes read whole (up to one byte past the limit, so that a
// larger input shows as larger), in the given format; folder is where a
// Tiled map's paths are relative to, none for standard input. A success may
// carry a notice of how it was read (Result::message).
Result DecodeMap(QByteArrayView bytes, MapFormat format, const MapGrid* base, MapGrid& cells,
                 const QString& folder = {});

// The format of a map's bytes that come with no name (standard input), from
// their content: a map file by its size and trailer, XML and JSON by their
// first characters, CSV by its commas, the game's codes by their 15 lines
// of codes. What cannot be told apart is refused, naming --from.
Result FormatOfContent(QByteArrayView bytes, MapFormat& format);

// The three maps of a merge. Each is read in the format its name gives,
// else in the one formatName gives (a merge tool's temporary files have
// names that give none), else as a map file. A BASE of 0 bytes is no
// common ancestor (git's add/add): hasBase is false. The failure names the
// file: "PATH: REASON".
struct MergeInputs {
    MapGrid base{};
    MapGrid ours{};
    MapGrid theirs{};
    bool hasBase = true;
};
// The format of a merge's map: by its own name, else by formatName (the
// name git gives the path, %P), else the map file.
MapFormat MergeFormatOf(const FilePath& path, const QString& formatName);
Result ReadMergeInputs(const FilePath& base, const FilePath& ours, const FilePath& theirs, const QString& formatName,
                       MergeInputs& read);

// The bytes of the map in a format; tileset is what a Tiled map refers to.
Result EncodeMap(MapFormat format, const MapGrid& cells, const TiledTileset& tileset, QByteArray& out);
