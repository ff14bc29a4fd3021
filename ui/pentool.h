// The square pen: the chosen tile into the PenSize x PenSize square at the
// cursor, at each move with the button held and at each click.
#pragma once

#include "maptool.h"
#include "mapdocument.h"

class PenTool final : public MapTool {
public:
    explicit PenTool(MapDocument& document) : m_document(document) {}

    QString stepName() const override;
    bool move(MapCell cell, bool leftHeld) override;
    bool click(MapCell cell) override;
    QSize frame() const override;
    QString description() const override;

private:
    MapDocument& m_document;
};
