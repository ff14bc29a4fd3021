// The editor's own map file: the 101 x 101 cells as signed 16-bit
// little-endian numbers in column order (the row index varies fastest),
// then a 16-bit trailer of ScrollMax + 9. No header; 20,404 bytes.
#pragma once

#include "file_path.h"
#include "platform.h"
#include "result.h"
#include "whole_file.h"

#include "model/editor_state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>

#include <cstddef>
#include <string>

constexpr std::size_t MAP_CELL_BYTES = 2 * MAP_SIDE * MAP_SIDE;  // 20,402
constexpr std::size_t MAP_FILE_BYTES = MAP_CELL_BYTES + 2;       // 20,404

// Byte offset of a cell in the file.
constexpr std::size_t MapFileOffset(int row, int column)
{
    return 2 * (static_cast<std::size_t>(row) + static_cast<std::size_t>(MAP_SIDE) * column);
}

// The trailer of every map file the editor writes: ScrollMax + 9, where
// ScrollMax is always SCROLL_MAX when a save can run.
constexpr std::int16_t MAP_TRAILER = SCROLL_MAX + 9;

// The 20,404 bytes of the map file of these cells.
QByteArray EncodeMapFile(const MapGrid& cells, std::int16_t trailer = MAP_TRAILER);
// The same for the editor's record: its cells, and ScrollMax + 9.
QByteArray EncodeMapFile(const EditorState& state);

// Takes the cells from the first 20,402 bytes. False, with the cells
// untouched, when there are fewer.
bool DecodeMapFile(QByteArrayView bytes, MapGrid& cells);

// Reads the cells of a map from an open file: its first 20,402 bytes, into
// cells, which change only when the whole map is in. The failure's message
// is the reason alone (a short file, an error of the device).
Result ReadMapCells(QFile& file, MapGrid& cells);
// The same of the bytes read already.
Result MapCellsOf(const QByteArray& bytes, MapGrid& cells);

// Replaces the file at path with the map, all or nothing: on failure the file
// that was there stays as it was. Only a regular file (or a link to one) is
// replaced; a device, pipe or folder at path is refused and left alone. Where
// the folder may not be written but the map in it may, the map is written in
// place, as the only way to save it at all; if that write fails, the old
// bytes are put back and the message says whether that worked.
// Files in kept (Zelkara2's tile sheet) are never replaced: the save is
// refused with the reason.
Result WriteMapFile(const FilePath& path, EditorState& state, const FileSet* kept = nullptr);

// Reads the first 20,402 bytes of the file at path into MapCells. A file that
// is missing, unreadable, not a regular file or shorter than that changes no
// cell. The trailer and anything after it are not read.
Result ReadMapFile(const FilePath& path, EditorState& state);

// A map file as it is on disk now: its cells and the version they were read
// from, both taken from one open file, so that a file replaced meanwhile
// cannot pair one file's version with another's cells.
struct MapOnDisk {
    bool exists = false;  // false: nothing stands at the path
    FileVersion version;
    MapGrid cells{};
};
// Reads the map at path; a missing file is no failure (exists is false).
// Cells and version change only when the whole map is in.
Result ReadMapOnDisk(const FilePath& path, MapOnDisk& disk);
