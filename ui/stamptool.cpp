// A stamp held.
#include "stamptool.h"

#include "gui/tilesheet.h"

#include <QPainter>

#include <algorithm>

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

const QImage& StampTool::seeThrough() const
{
    // Made once a stamp and sheet: a move then blends one picture.
    if (m_seen.isNull() || m_seenSheet != m_sheet.cacheKey()) {
        m_seen = QImage(m_stamp.width * TILE_PX, m_stamp.height * TILE_PX, QImage::Format_ARGB32_Premultiplied);
        m_seen.fill(Qt::transparent);
        QPainter painter(&m_seen);
        painter.setOpacity(kPreviewOpacity);
        for (int r = 0; r < m_stamp.height; ++r)
            for (int c = 0; c < m_stamp.width; ++c)
                if (!m_stamp.hole(r, c))
                    painter.drawImage(QPoint(c * TILE_PX, r * TILE_PX), m_sheet,
                                      QRect(TileBlock(m_stamp.at(r, c)), QSize(TILE_PX, TILE_PX)));
        m_seenSheet = m_sheet.cacheKey();
    }
    return m_seen;
}

void StampTool::drawPreview(QImage& view, const EditorState& state) const
{
    // The part of the stamp inside the view and the map: it reaches right
    // and down from the cursor.
    const MapCell cursor = CursorCell(state);
    const int across = std::min({m_stamp.width, VIEW_CELLS - state.CursorCol, MAP_SIDE - cursor.column});
    const int down = std::min({m_stamp.height, VIEW_CELLS - state.CursorRow, MAP_SIDE - cursor.row});
    if (across <= 0 || down <= 0 || state.CursorCol < 0 || state.CursorRow < 0)
        return;
    // Where the cells already hold the stamp (it was just put down there,
    // as each move of a stamping drag does), it would show nothing new.
    bool changes = false;
    for (int r = 0; r < down && !changes; ++r)
        for (int c = 0; c < across && !changes; ++c)
            changes = !m_stamp.hole(r, c) && state.MapCells[cursor.row + r][cursor.column + c] != m_stamp.at(r, c);
    if (!changes)
        return;
    QPainter painter(&view);
    painter.drawImage(QPoint(state.CursorCol * TILE_PX, state.CursorRow * TILE_PX), seeThrough(),
                      QRect(0, 0, across * TILE_PX, down * TILE_PX));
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
