// The map view, the preview and the palette selection.
#include "mapview.h"

#include "bitblt.h"
#include "picturebox.h"

#include "gui/copyblock.h"
#include "gui/tilesheet.h"
#include "model/tile_names.h"

#include <QLabel>

namespace {

// A coordinate as the labels show it: the record's 16-bit number.
QString Decimal(int value)
{
    // The cast wraps numbers outside the 16-bit range: 65535 shows as -1.
    return QString::number(static_cast<std::int16_t>(value));
}

} // namespace

void RedrawMapView(const EditorState& state, const MapViewControls& controls, const QString& noteAtCursor)
{
    // One 32 x 32 block copy from the palette a cell, as BitBlt makes it.
    DrawCells(controls.picB->image(), state.MapCells, state.ScrollY, state.ScrollX, VIEW_CELLS, VIEW_CELLS,
              controls.picA->image(), controls.picA->backColor().rgb());
    const MapCell cursor = CursorCell(state);
    const QString column = Decimal(cursor.column), row = Decimal(cursor.row);
    // The label's text serves as the memory of the last value, so text and accessible name change
    // together, and only when the coordinate does.
    if (controls.lblP[0]->text() != column) {
        controls.lblP[0]->setText(column);
        controls.lblP[0]->setAccessibleName(QStringLiteral("X 座標 %1").arg(column));
    }
    if (controls.lblP[1]->text() != row) {
        controls.lblP[1]->setText(row);
        controls.lblP[1]->setAccessibleName(QStringLiteral("Y 座標 %1").arg(row));
    }
    // The name is set only with the focus, so moves of the map do not speak over another control.
    if (controls.picB->hasFocus())
        controls.picB->sayName(SpokenCursorCell(state, controls.namedTiles, noteAtCursor));
    controls.picB->Refresh();
}

QString SpokenCursorCell(const EditorState& state, bool namedTiles, const QString& noteAtCursor)
{
    const MapCell cursor = CursorCell(state);
    // The cursor can lie outside the map; the array is then not read and tile 0 stands in.
    const std::int16_t under = cursor.inMap() ? state.MapCells[cursor.row][cursor.column] : std::int16_t(0);
    QString name = QStringLiteral("マップ X %1, Y %2: %3")
                       .arg(Decimal(cursor.column), Decimal(cursor.row),
                            QString::fromStdString(TileName(under, namedTiles)));
    if (!noteAtCursor.isEmpty())
        name += QStringLiteral(" — ") + noteAtCursor;
    return name;
}

void ShowTilePreview(const MapViewControls& controls, int x, int y)
{
    BitBlt(*controls.picC, 0, 0, TILE_PX, TILE_PX, *controls.picA, x, y);
    controls.picC->Refresh();
    // Integer division drops the offset within a tile. With 32-pixel tiles, x 70 and y 40 fall in
    // column 2 of row 1, which is tile SHEET_COLUMNS + 2.
    const int tile = y / TILE_PX * SHEET_COLUMNS + x / TILE_PX;
    controls.picC->setAccessibleName(QStringLiteral("選んだマップチップ %1: %2")
                                         .arg(tile)
                                         .arg(QString::fromStdString(TileName(std::int16_t(tile), controls.namedTiles))));
}

// PaletteRow and PaletteCol must already hold the wanted cell, as nothing here checks them.
void SelectPaletteTile(EditorState& state, const MapViewControls& controls)
{
    state.SelectedTile = static_cast<std::int16_t>(state.PaletteRow * SHEET_COLUMNS + state.PaletteCol);
    // The cell is turned back into its top left pixel, from which ShowTilePreview() works out the
    // same tile number as the one just stored, as long as the column is below SHEET_COLUMNS.
    ShowTilePreview(controls, state.PaletteCol * TILE_PX, state.PaletteRow * TILE_PX);
}
