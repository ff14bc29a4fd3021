// Git's merge tool in the window.
#include "mergemode.h"

#include "files/map_io.h"
#include "files/tiled_map.h"
#include "gui/cellframe.h"

#include <QImage>

#include <algorithm>

MergeMode::MergeMode(MapDocument& document, const MergeResult& result, FilePath mergedPath)
    : m_document(document), m_path(std::move(mergedPath)), m_open(result.conflicts), m_findings(result.newFindings)
{
    m_document.state().MapCells = result.merged;
}

void MergeMode::drawMarks(QImage& view, int scrollX, int scrollY) const
{
    auto frame = [&](int x, int y, std::uint32_t colour) {
        const int column = x - scrollX, row = y - scrollY;
        if (column >= 0 && row >= 0 && column < VIEW_CELLS && row < VIEW_CELLS)
            FrameCell(view, column, row, colour);
    };
    for (const MergeConflict& c : m_open)
        frame(c.x, c.y, kChangedFrame);
    for (const RuleFinding& f : m_findings)
        frame(f.x, f.y, kFindingFrame);
}

bool MergeMode::takeSide(Side side, std::optional<CellRect> area)
{
    auto inArea = [&](const MergeConflict& c) {
        return !area
            || (c.x >= area->column && c.x < area->column + area->width && c.y >= area->row
                && c.y < area->row + area->height);
    };
    std::vector<CellWrite> writes;
    std::erase_if(m_open, [&](const MergeConflict& c) {
        if (!inArea(c))
            return false;
        writes.push_back({std::int16_t(c.y), std::int16_t(c.x), side == Side::Theirs ? c.theirs : c.ours});
        return true;
    });
    if (writes.empty())
        return false;
    // A side taken that the cell already holds changes no cell: still taken,
    // and the view shows its mark gone.
    if (!m_document.push(side == Side::Theirs ? QStringLiteral("相手の側を取る") : QStringLiteral("自分の側を取る"),
                         writes))
        emit m_document.cellsChanged();
    return true;
}

std::optional<MapCell> MergeMode::nextConflict(MapCell from, int reach, std::vector<MapCell>& beyondReach) const
{
    const int here = from.row * MAP_SIDE + from.column;
    std::optional<MapCell> first, next;
    for (const MergeConflict& c : m_open) {
        if (c.x >= reach || c.y >= reach) {
            beyondReach.push_back({c.y, c.x});
            continue;
        }
        if (!first)
            first = MapCell{c.y, c.x};
        if (!next && c.y * MAP_SIDE + c.x > here)
            next = MapCell{c.y, c.x};
    }
    return next ? next : first;
}

WriteOutcome MergeMode::save()
{
    const MapFormat format = MergeFormatOf(m_path, {});
    QByteArray bytes;
    if (Result encoded = EncodeMap(format, m_document.state().MapCells, TiledTileset(), bytes); !encoded)
        return WriteOutcome::Refused(WriteOutcome::Kind::Failed, encoded.message());
    const WriteOutcome written = WriteWholeFile(m_path, bytes);
    if (written)
        m_savedResolved = m_open.empty();
    return written;
}
