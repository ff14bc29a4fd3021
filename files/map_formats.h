// The map formats beside the editor's own: their names and extensions, the
// game's codes and CSV (Tiled's maps are in tiled_map.h). Each reader takes
// bytes and fills a whole grid, leaving it untouched on failure; each writer
// gives bytes. Failures carry a message that says what is wrong and where
// (line, column, cell); the caller names the file.
#pragma once

#include "result.h"

#include "model/editor_state.h"
#include "model/map_edits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

enum class MapFormat { Dat, Codes, Tmx, Tmj, Csv };

// The format of a file by its extension, case-insensitive: .dat, .txt,
// .tmx, .tmj or .json, .csv.
std::optional<MapFormat> FormatOfPath(const QString& path);
// The extension a written map of this format gets, without the dot.
QString ExtensionOf(MapFormat format);

// The largest text map read; a map of any of the formats is far smaller.
constexpr qint64 MAX_TEXT_MAP_BYTES = 16 * 1024 * 1024;

// A cell and its value, for messages that name the first cells of a kind.
struct CellValue {
    int x;       // column
    int y;       // row
    int value;
};
// "(x,y) value, (x,y) value and N more", the first few of them.
QString DescribeCells(const std::vector<CellValue>& cells);

// The game's codes: 15 lines of codes fill rows and columns 0..14; every
// other cell comes from base, else 0. Codes shared by two tiles read as the
// one the game places, unless base holds the other one there.
Result DecodeCodes(QByteArrayView text, const MapGrid* base, MapGrid& cells);
// The game's codes of a piece of any size: 1 to 101 lines of the same
// number of codes, 1 to 101 each, as a piece of that size. Lines that read
// as rows of more than one width are read as codes of two characters each
// where that is one of them, else refused.
Result DecodeCodesPiece(QByteArrayView text, Stamp& piece);

// 101 lines of 101 comma-separated tile numbers, each line ending in LF.
QByteArray EncodeCsv(const MapGrid& cells);
// Up to 101 lines of up to 101 numbers in -32768..32767, filling the
// top-left corner; the rest 0.
Result DecodeCsv(QByteArrayView text, MapGrid& cells);
