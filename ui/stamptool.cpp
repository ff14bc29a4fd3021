// A stamp held.
#include "stamptool.h"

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
