// The square pen.
#include "pentool.h"

#include <algorithm>

QString PenTool::stepName() const
{
    return QStringLiteral("ペンで描く");
}

bool PenTool::move(MapCell cell, bool leftHeld)
{
    return leftHeld && click(cell);
}

bool PenTool::click(MapCell)
{
    // The pen's own write order from the cursor, as PaintPen writes.
    return m_document.push(stepName(), PenWrites(m_document.state()), MapDocument::Joining::Stroke);
}

QSize PenTool::frame() const
{
    const int side = std::clamp<int>(m_document.state().PenSize, 1, 4);
    return QSize(side, side);
}

QString PenTool::description() const
{
    return QStringLiteral("矢印キーでカーソルを動かし、Space でペンで描きます。Shift を押しながら動かすと続けて描きます。");
}
