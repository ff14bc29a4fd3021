// The command's pictures: a map drawn with a tile sheet, a sheet read, PNG
// made. They need Qt Gui, whose loading takes as long as the whole of a
// short call, so they live in a module of their own that only a call that
// draws loads: --version, check, diff, merge and the conversions among the
// map file, codes and CSV start as a bare Qt Core program does. Only Qt
// Core's types cross between the two.
#pragma once

#include "files/file_path.h"
#include "files/result.h"
#include "model/editor_state.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// A cell to frame in a picture, and the frame's colour (gui/cellframe.h).
struct FramedCell {
    int column;
    int row;
    std::uint32_t colour;
};

class MapDrawing {
public:
    virtual ~MapDrawing() = default;

    // Reads the picture at path (any format Qt reads) as the tile sheet the
    // maps are drawn with from now on; an empty path takes the built-in
    // sheet. Its size in pixels. The message names the file.
    virtual Result useSheet(const FilePath& path, int& width, int& height) = 0;
    // The built-in sheet as PNG.
    virtual Result builtInSheetPng(QByteArray& png) = 0;
    // The cells as the editor's view shows them, the top-left 15 x 15 or
    // the whole map, with the sheet of useSheet, as PNG. The picture is
    // checked whole: no memory for it, or a failed encoder, gives the
    // reason and no bytes.
    virtual Result mapPng(const MapGrid& cells, bool whole, QByteArray& png) = 0;
    // The same with the built-in sheet in full colour, the given cells
    // framed (those outside the picture left out).
    virtual Result framedPng(const MapGrid& cells, bool whole, const std::vector<FramedCell>& framed,
                             QByteArray& png) = 0;
};

// The drawing, loaded the first time it is asked for and kept to the end of
// the call. Where the module cannot be loaded: null, and why.
MapDrawing* Drawing(QString& why);

// Where the module is looked for in place of the installed one: for
// programs that run the subcommands in-process, from another folder.
void UseDrawingModule(const QString& file);
// The SHA-256 (in hexadecimal) of the module the command was built with: a
// module found that is not that one is refused, as a missing one is.
void ExpectDrawingModule(const QByteArray& sha256);

// The module's one entry: a new drawing, owned by the caller.
#define ZELKARA_DRAWING_ENTRY "zelkara_make_drawing"
extern "C" {
using MakeDrawing = MapDrawing* (*)();
}
