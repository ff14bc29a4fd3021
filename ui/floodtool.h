// Flood fill: a click puts the chosen tile into the clicked cell and every
// cell of the view joined to it side by side that holds the same tile.
// Moves with the button held paint nothing.
#pragma once

#include "maptool.h"
#include "mapdocument.h"

class FloodTool final : public MapTool {
public:
    explicit FloodTool(MapDocument& document) : m_document(document) {}

    QString stepName() const override;
    bool move(MapCell, bool) override { return false; }
    bool click(MapCell cell) override;
    QSize frame() const override { return QSize(1, 1); }
    QString description() const override;
    Qt::CursorShape pointer() const override { return Qt::CrossCursor; }

private:
    MapDocument& m_document;
};
