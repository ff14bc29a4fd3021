// A stamp held: a piece of a map taken from the map or the clipboard,
// painted with its top-left at the cursor, at each move with the button
// held and at each click. Until then it shows there, its tiles see-through
// over the cells, its holes not at all, as Tiled's stamp brush shows its
// stamp.
#pragma once

#include "maptool.h"
#include "mapdocument.h"

#include <QImage>

class StampTool final : public MapTool {
public:
    // sheet: the tile sheet the view draws its cells from.
    StampTool(MapDocument& document, Stamp stamp, const QImage& sheet)
        : m_document(document), m_stamp(std::move(stamp)), m_sheet(sheet)
    {
    }

    QString stepName() const override;
    bool move(MapCell cell, bool leftHeld) override;
    bool click(MapCell cell) override;
    QSize frame() const override;
    void drawPreview(QImage& view, const EditorState& state) const override;
    QString description() const override;
    const Stamp* stamp() const override { return &m_stamp; }

private:
    // The stamp's tiles as they show over the cells.
    const QImage& seeThrough() const;

    MapDocument& m_document;
    Stamp m_stamp;
    const QImage& m_sheet;
    mutable QImage m_seen;
    mutable qint64 m_seenSheet = 0;
};
