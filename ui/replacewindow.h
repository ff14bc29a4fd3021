// The replace window (置き換え, Ctrl+H): a small tool window beside the
// editor's in which the person chooses the tile to find and the tile to put,
// and where: the whole map or the 15 x 15 cells the view shows. It says how
// many cells hold the tile there before anything is done; 置き換える makes the
// replacement one undo step. While it shows, the view marks the cells that
// hold the tile to find.
#pragma once

#include "toolwindows.h"

#include "model/editor_state.h"
#include "model/map_edits.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

class ReplaceWindow : public QWidget {
    Q_OBJECT

public:
    // cells is the map, read at each change; tilePicture and tileName as
    // the palette shows and names a tile; viewArea gives the cells the
    // view shows now.
    ReplaceWindow(const MapGrid& cells, std::function<QImage(std::int16_t)> tilePicture,
                  std::function<QString(std::int16_t)> tileName, std::function<CellRect()> viewArea, QWidget* owner);

    void placeBeside(const QWidget& owner);
    // The tile to find, as the palette's choice or the right button's pick
    // gives it.
    void setFind(std::int16_t tile);
    std::int16_t find() const;
    std::int16_t put() const;
    // Where it replaces: the whole map, or the view.
    CellRect area() const;
    // The count said again: the map, the view or the sheet changed.
    void refresh();
    // The tiles' pictures taken again, from a new sheet.
    void sheetChanged();

signals:
    // 置き換える: every cell of area holding from becomes to.
    void replaceRequested(std::int16_t from, std::int16_t to, CellRect area);
    // The tile to find or the place changed, or the window went: the marks
    // over the view too.
    void changed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void fillTiles();

    const MapGrid& m_cells;
    TileIcons m_icons;
    std::function<QString(std::int16_t)> m_tileName;
    std::function<CellRect()> m_viewArea;
    QComboBox* m_find = nullptr;
    QComboBox* m_put = nullptr;
    QComboBox* m_where = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_replace = nullptr;
};
