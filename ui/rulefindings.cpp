// The placement rules on the map being edited.
#include "rulefindings.h"

#include <set>
#include <utility>

// Holds the findings for the document's map while active and turns their mends into document
// steps. A change of cells leads to recheck(), which replaces the list and emits changed() only if
// the list differs. Mending does not touch the list itself; it pushes cells to the document, and
// the list follows through cellsChanged. An index therefore counts only until the next recheck.
RuleFindings::RuleFindings(MapDocument& document, QObject* parent) : QObject(parent), m_document(document)
{
    connect(&m_document, &MapDocument::cellsChanged, this, [this] {
        if (m_active)
            recheck();
    });
}

void RuleFindings::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (m_active) {
        // With nothing found, the new list equals the empty one held so far, and no changed() is
        // emitted.
        recheck();
    } else {
        m_findings.clear();
        emit changed(0);
    }
}

void RuleFindings::recheck()
{
    std::vector<RuleFinding> found
        = CheckPlacementRules(m_document.state().MapCells, DefaultFloorTiles(), RuleLanguage::Japanese);
    if (found == m_findings)
        return;
    m_findings = std::move(found);
    emit changed(int(m_findings.size()));
}

QString RuleFindings::noteAt(MapCell cell) const
{
    QStringList notes;
    for (const RuleFinding& f : m_findings)
        if (f.x == cell.column && f.y == cell.row)
            notes << QString::fromStdString(f.message);
    return notes.join(QStringLiteral("。"));
}

bool RuleFindings::mendable(std::size_t index) const
{
    return index < m_findings.size()
        && MendOf(m_findings[index], m_document.state().MapCells, DefaultFloorTiles()).has_value();
}

std::optional<std::int16_t> RuleFindings::mend(std::size_t index)
{
    if (!mendable(index))
        return std::nullopt;
    // A copy, because the push can set off recheck(), which replaces m_findings while the finding
    // is still in use.
    const RuleFinding finding = m_findings[index];
    const std::int16_t tile = *MendOf(finding, m_document.state().MapCells, DefaultFloorTiles());
    if (!m_document.push(QStringLiteral("直す: %1").arg(QString::fromStdString(finding.message)),
                         {{std::int16_t(finding.y), std::int16_t(finding.x), tile}}))
        return std::nullopt;
    return tile;
}

int RuleFindings::mendAll()
{
    std::vector<CellWrite> writes;
    // Only cells with a mend enter the set, so a finding without one does not block a later
    // finding at the same cell. Two mendable findings at one cell give one write, the first's, and
    // count once.
    std::set<std::pair<int, int>> mended;
    for (const RuleFinding& f : m_findings)
        if (const auto tile = MendOf(f, m_document.state().MapCells, DefaultFloorTiles()))
            if (mended.insert({f.y, f.x}).second)
                writes.push_back({std::int16_t(f.y), std::int16_t(f.x), *tile});
    return m_document.push(QStringLiteral("すべて直す"), writes) ? int(writes.size()) : 0;
}
