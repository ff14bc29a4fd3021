// Flood fill within the view.
#include "floodtool.h"

// Also names the stroke the window opens on a left press.
QString FloodTool::stepName() const
{
    return QStringLiteral("塗りつぶし");
}

bool FloodTool::click(MapCell cell)
{
    const EditorState& state = m_document.state();
    // On false the window redraws the view itself; on true it relies on the document's
    // cellsChanged.
    return m_document.push(stepName(), FloodWrites(state, cell.row, cell.column, state.SelectedTile));
}

QString FloodTool::description() const
{
    return QStringLiteral("塗りつぶしモードです。Space で、つながった同じマップチップを塗ります。F か Esc で"
                          "ペンに戻ります。");
}
