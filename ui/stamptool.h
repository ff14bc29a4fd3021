// A stamp held: a piece of a map taken from the map or the clipboard,
// painted with its top-left at the cursor, at each move with the button
// held and at each click.
#pragma once

#include "maptool.h"
#include "mapdocument.h"

class StampTool final : public MapTool {
public:
    StampTool(MapDocument& document, Stamp stamp) : m_document(document), m_stamp(std::move(stamp)) {}

    QString stepName() const override;
    bool move(MapCell cell, bool leftHeld) override;
    bool click(MapCell cell) override;
    QSize frame() const override;
    QString description() const override;
    const Stamp* stamp() const override { return &m_stamp; }

private:
    MapDocument& m_document;
    Stamp m_stamp;
};
