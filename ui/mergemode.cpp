// Git's merge tool in the window.
#include "mergemode.h"

#include "files/map_io.h"
#include "files/tiled_map.h"
#include "gui/cellframe.h"
#include "model/tile_names.h"

#include <QImage>
#include <QStringList>

#include <algorithm>

// Keeps a merge's conflicts beside a parallel list of open flags, both used by the same index,
// while the tiles themselves stay in the document. Taking a side pushes a document step whose
// callback flips the flags, so undo and redo move map and flags together. Any change of cells has
// the placement rules checked again, which leaves the findings that neither side had. The frames,
// the note on a cell, the verdict and the save are all worked out from this state and the current
// map, and changed() tells listeners to ask again.
MergeMode::MergeMode(MapDocument& document, const MergeResult& result, FilePath mergedPath, QObject* parent)
    : MergeMode(document, result, parent)
{
    // The delegated constructor has set OnDisk and connected to cellsChanged by now. That
    // connection has to exist before startWith, or the findings would stay those of the map held
    // before.
    m_kind = Kind::Git;
    m_path = std::move(mergedPath);
    // Its change notice has the findings checked again, on the merged map.
    m_document.startWith(result.merged);
}

MergeMode::MergeMode(MapDocument& document, const MergeResult& result, QObject* parent)
    : QObject(parent), m_document(document), m_kind(Kind::OnDisk), m_conflicts(result.conflicts),
      m_open(result.conflicts.size(), true), m_oursFindings(result.oursFindings),
      m_theirsFindings(result.theirsFindings)
{
    recheck();
    connect(&m_document, &MapDocument::cellsChanged, this, [this] {
        // Compared with the old list so that an ordinary edit which leaves the findings alone does
        // not emit changed().
        const std::vector<RuleFinding> before = m_findings;
        recheck();
        if (m_findings != before)
            emit changed();
    });
}

void MergeMode::addConflicts(const MergeResult& result, const MapGrid& onDisk)
{
    // Conflicts are only ever added or updated in place, never removed: the
    // steps that took a side know them by their place in the list.
    const MapGrid& cells = m_document.state().MapCells;
    for (std::size_t k = 0; k < m_conflicts.size(); ++k) {
        MergeConflict& c = m_conflicts[k];
        // Conflicts are matched by cell alone. One that was already given a side and is not in the
        // new result is left as it is by both branches below.
        const auto again = std::find_if(result.conflicts.begin(), result.conflicts.end(),
                                        [&](const MergeConflict& n) { return n.x == c.x && n.y == c.y; });
        if (again != result.conflicts.end()) {
            c = *again;
            m_open[k] = true;
        } else if (m_open[k]) {
            // The file's side is what the file holds now; where that is the
            // map's own tile, the two sides agree.
            c.theirs = onDisk[c.y][c.x];
            // For example, with the map's tile at 5 and the file going from 7 to 5, theirs becomes
            // 5 and the conflict closes without an undo step.
            if (c.theirs == cells[c.y][c.x])
                m_open[k] = false;
        }
    }
    // Both lists grow together at the end, so indexes held by earlier steps stay valid.
    for (const MergeConflict& n : result.conflicts) {
        const bool listed = std::any_of(m_conflicts.begin(), m_conflicts.end(),
                                        [&](const MergeConflict& c) { return n.x == c.x && n.y == c.y; });
        if (!listed) {
            m_conflicts.push_back(n);
            m_open.push_back(true);
        }
    }
    // Replaced before recheck(), which subtracts these lists from the current map's findings.
    m_oursFindings = result.oursFindings;
    m_theirsFindings = result.theirsFindings;
    recheck();
    emit changed();
}

int MergeMode::openCount() const
{
    return int(std::count(m_open.begin(), m_open.end(), true));
}

// Emits nothing itself: the constructor stays quiet, addConflicts always emits afterwards, and the
// cellsChanged handler emits only on a difference.
void MergeMode::recheck()
{
    m_findings = NewFindings(
        CheckPlacementRules(m_document.state().MapCells, DefaultFloorTiles(), RuleLanguage::Japanese),
        m_oursFindings, m_theirsFindings);
}

void MergeMode::drawMarks(QImage& view, int scrollX, int scrollY) const
{
    auto frame = [&](int x, int y, std::uint32_t colour) {
        // Map cells become view cells: with scrollX 10, x 12 is column 2, while x 9 gives -1 and
        // is skipped.
        const int column = x - scrollX, row = y - scrollY;
        if (column >= 0 && row >= 0 && column < VIEW_CELLS && row < VIEW_CELLS)
            FrameCell(view, column, row, colour);
    };
    for (std::size_t k = 0; k < m_conflicts.size(); ++k)
        if (m_open[k])
            frame(m_conflicts[k].x, m_conflicts[k].y, kChangedFrame);
    // Framed after the conflicts, so on a cell that has both, the finding's frame is drawn last.
    for (const RuleFinding& f : m_findings)
        frame(f.x, f.y, kFindingFrame);
}

QString MergeMode::noteAt(MapCell cell, bool namedTiles) const
{
    // A conflict's cell tells its three sides while it is open, and which
    // side it took once given one; either way how many are left.
    for (std::size_t k = 0; k < m_conflicts.size(); ++k) {
        const MergeConflict& c = m_conflicts[k];
        if (c.x != cell.column || c.y != cell.row)
            continue;
        const QString left = QStringLiteral("残り %1 件").arg(openCount());
        if (!m_open[k]) {
            // The side is read from the map's present tile, not remembered, so painting over a
            // settled cell changes the answer to "another tile". Where both sides hold the same
            // tile, theirs is named.
            const std::int16_t now = m_document.state().MapCells[c.y][c.x];
            const QString side = now == c.theirs ? QStringLiteral("相手の側") : now == c.ours ? QStringLiteral("自分の側")
                                                                                             : QStringLiteral("別のタイル");
            return QStringLiteral("衝突は%1に決まりました (%2)").arg(side, left);
        }
        const auto name = [namedTiles](std::int16_t tile) { return QString::fromStdString(TileName(tile, namedTiles)); };
        // The strings go in through one arg() call, so a percent sign in a tile name is not taken
        // for a placeholder. A conflict without a base tile says so.
        return QStringLiteral("衝突 (%1): 元 (BASE) %2, 自分 (LOCAL) %3, 相手 (REMOTE) %4")
            .arg(left, c.base ? name(*c.base) : QStringLiteral("なし"), name(c.ours), name(c.theirs));
    }
    return {};
}

int MergeMode::takeSide(Side side, std::optional<CellRect> area)
{
    auto inArea = [&](const MergeConflict& c) {
        // The far edges are exclusive: column 3 with width 2 covers columns 3 and 4.
        return !area
            || (c.x >= area->column && c.x < area->column + area->width && c.y >= area->row
                && c.y < area->row + area->height);
    };
    std::vector<CellWrite> writes;
    std::vector<std::size_t> taken;
    for (std::size_t k = 0; k < m_conflicts.size(); ++k) {
        const MergeConflict& c = m_conflicts[k];
        if (!m_open[k] || !inArea(c))
            continue;
        taken.push_back(k);
        // A write names the row first, then the column, the reverse of x and y.
        writes.push_back({std::int16_t(c.y), std::int16_t(c.x), side == Side::Theirs ? c.theirs : c.ours});
    }
    // With nothing open in the area, no empty step reaches the undo stack.
    if (taken.empty())
        return 0;
    // A step even where the cell already holds the side: its undo opens the
    // conflict again.
    m_document.pushWith(side == Side::Theirs ? QStringLiteral("相手の側を取る") : QStringLiteral("自分の側を取る"), writes,
                        [this, taken](bool made) {
                            // made is false when the step is undone, which opens exactly the
                            // conflicts this step took, not others in the area settled earlier.
                            for (const std::size_t k : taken)
                                m_open[k] = !made;
                            emit changed();
                        });
    return int(taken.size());
}

std::optional<MapCell> MergeMode::nextConflict(MapCell from) const
{
    // The list is in reading order only until a later merge adds to it.
    const int here = from.row * MAP_SIDE + from.column;
    // One pass finds both the lowest open position and the lowest one past the cell. With
    // conflicts open at 40 and 90, starting from 50 gives 90, and from 90 it wraps to 40. A sole
    // open conflict under the cell itself is returned again.
    std::optional<int> first, next;
    for (std::size_t k = 0; k < m_conflicts.size(); ++k) {
        if (!m_open[k])
            continue;
        const int at = m_conflicts[k].y * MAP_SIDE + m_conflicts[k].x;
        if (!first || at < *first)
            first = at;
        if (at > here && (!next || at < *next))
            next = at;
    }
    const std::optional<int> to = next ? next : first;
    if (!to)
        return std::nullopt;
    return MapCell{*to / MAP_SIDE, *to % MAP_SIDE};
}

void MergeMode::keepFindings(bool kept)
{
    if (kept != m_findingsKept) {
        m_findingsKept = kept;
        emit changed();
    }
}

bool MergeMode::resolved() const
{
    return openCount() == 0 && (m_findings.empty() || m_findingsKept);
}

QString MergeMode::verdict() const
{
    if (resolved())
        return QStringLiteral("解決しました");
    // Not being resolved means at least one of the two parts below is added, so the list is never
    // empty.
    QStringList left;
    if (const int open = openCount())
        left << QStringLiteral("衝突 %1 件").arg(open);
    if (!m_findings.empty() && !m_findingsKept)
        left << QStringLiteral("指摘 %1 件").arg(m_findings.size());
    return QStringLiteral("未解決: %1").arg(left.join(QStringLiteral(", ")));
}

WriteOutcome MergeMode::save()
{
    const MapFormat format = MergeFormatOf(m_path, {});
    QByteArray bytes;
    // Encoded in memory first, so a map the format cannot hold is refused before the file is
    // touched.
    if (Result encoded = EncodeMap(format, m_document.state().MapCells, TiledTileset(), bytes); !encoded)
        return WriteOutcome::Refused(WriteOutcome::Kind::Failed, encoded.message());
    const WriteOutcome written = WriteWholeFile(m_path, bytes);
    // Only a successful write updates this, and a later save with something left sets it back to
    // false. Settling conflicts without saving again does not change status().
    if (written)
        m_savedResolved = resolved();
    emit changed();
    return written;
}
