// A stamp held.
#include "stamptool.h"

#include "gui/tilesheet.h"

#include <QPainter>

namespace {

// How much of a held stamp's tile shows over the cell under it: enough to
// see both.
constexpr qreal kPreviewOpacity = 0.6;

} // namespace

QString StampTool::stepName() const
{
    return QStringLiteral("スタンプ");
}

bool StampTool::move(MapCell cell, bool leftHeld)
{
    return leftHeld && click(cell);
}

bool StampTool::click(MapCell cell)
{
    return m_document.push(stepName(), StampWrites(m_stamp, cell.row, cell.column), MapDocument::Joining::Stroke);
}

void StampTool::drawPreview(QImage& view, const EditorState& state) const
{
    QPainter painter(&view);
    painter.setOpacity(kPreviewOpacity);
    const MapCell cursor = CursorCell(state);
    for (int r = 0; r < m_stamp.height; ++r)
        for (int c = 0; c < m_stamp.width; ++c) {
            const int row = state.CursorRow + r, column = state.CursorCol + c;
            if (m_stamp.hole(r, c) || row >= VIEW_CELLS || column >= VIEW_CELLS || !MapCell{cursor.row + r, cursor.column + c}.inMap())
                continue;
            const QPoint block = TileBlock(m_stamp.at(r, c));
            painter.drawImage(QPoint(column * TILE_PX, row * TILE_PX), m_sheet, QRect(block, QSize(TILE_PX, TILE_PX)));
        }
}

QSize StampTool::frame() const
{
    return QSize(m_stamp.width, m_stamp.height);
}

QString StampTool::description() const
{
    return QStringLiteral("スタンプ %1×%2 を持っています。Space で押します。Esc でペンに戻ります。")
        .arg(m_stamp.width)
        .arg(m_stamp.height);
}
