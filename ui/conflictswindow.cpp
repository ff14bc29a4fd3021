// The conflicts window.
#include "conflictswindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Lists a merge's open conflicts and its findings, and turns what the person does on a row into a
// map cell for the owner. MergeMode holds the state; refill makes both lists again from it
// whenever changed is emitted. Rows keep their cell in kCellRole, and the handlers take it apart
// again for goTo and chosen. While the code itself moves the current row, m_refilling is set, so
// that chosen stands for the person's own choice.
constexpr int kCellRole = Qt::UserRole;  // the row's map cell, row * MAP_SIDE + column

// Columns 0 and 1 are X and Y in both lists, so their narrow width is set here. The last column
// stretches over what is left; the caller sets the widths between.
QTreeWidget* NewList(const QStringList& titles, const QString& name, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setIconSize(QSize(32, 32));
    list->setHeaderLabels(titles);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, 32);
    list->setColumnWidth(1, 32);
    return list;
}

} // namespace

// The merge is kept by reference, so it must outlive the window's use of it.
ConflictsWindow::ConflictsWindow(MergeMode& merge, std::function<QImage(std::int16_t)> tilePicture,
                                 std::function<QString(std::int16_t)> tileName, QWidget* owner)
    : QWidget(owner, Qt::Tool), m_merge(merge), m_icons(std::move(tilePicture)), m_tileName(std::move(tileName))
{
    setObjectName(QStringLiteral("conflicts"));
    ReadAsWindow(*this);
    auto* layout = new QVBoxLayout(this);
    m_conflicts = NewList({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("元 (BASE)"),
                           QStringLiteral("自分 (LOCAL)"), QStringLiteral("相手 (REMOTE)")},
                          QStringLiteral("conflictList"), this);
    for (int column = 2; column < 4; ++column)
        m_conflicts->setColumnWidth(column, 130);
    layout->addWidget(m_conflicts, 3);
    m_findingsTitle = new QLabel(QStringLiteral("マージで増えた指摘"), this);
    layout->addWidget(m_findingsTitle);
    m_findings = NewList({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("マップチップ"), QStringLiteral("内容")},
                         QStringLiteral("mergeFindingList"), this);
    m_findings->setColumnWidth(2, 130);
    layout->addWidget(m_findings, 2);
    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("verdict"));
    m_verdict->hide();  // and takes no focus until it has something to say
    layout->addWidget(m_verdict);
    resize(620, 360);

    for (QTreeWidget* list : {m_conflicts, m_findings})
        FollowKeys(*list);
    for (QTreeWidget* list : {m_conflicts, m_findings})
        connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
            // The reverse of what refill stores: a conflict at x 5, y 2 is kept as 2 * MAP_SIDE +
            // 5, so the division gives row 2 and the remainder column 5.
            const int cell = item->data(0, kCellRole).toInt();
            emit goTo({cell / MAP_SIDE, cell % MAP_SIDE});
        });
    for (QTreeWidget* list : {m_conflicts, m_findings})
        connect(list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            // The item is null when the list loses its current row, as on clearing.
            if (item && !m_refilling) {
                const int cell = item->data(0, kCellRole).toInt();
                emit chosen({cell / MAP_SIDE, cell % MAP_SIDE});
            }
        });
    connect(&m_merge, &MergeMode::changed, this, &ConflictsWindow::refill);
    // The first filling, as changed tells of later changes but not of the state at the start.
    refill();
}

void ConflictsWindow::placeBeside(const QWidget& owner)
{
    PlaceBeside(*this, owner);
}

void ConflictsWindow::refill()
{
    // A conflict's sides or a finding change only at a step, not at every
    // move: the rows are made again, which chooses no row for the person.
    const QScopedValueRollback refilling(m_refilling, true);
    // The position is kept, not the conflict: when the one at row 2 is resolved, the next open one
    // moves up to row 2 and becomes current. With no current row, the index gives -1, raised to 0.
    const int current = std::max(PointedRow(*m_conflicts).row(), 0);
    m_conflicts->clear();
    const auto sideText = [this](std::int16_t tile) { return m_tileName(tile); };
    for (std::size_t k = 0; k < m_merge.conflicts().size(); ++k) {
        // Resolved conflicts get no row, so a row's number can differ from k; the cell stored in
        // the row is what identifies it.
        if (!m_merge.isOpen(k))
            continue;
        const MergeConflict& c = m_merge.conflicts()[k];
        auto* item = new QTreeWidgetItem(m_conflicts);
        item->setText(0, QString::number(c.x));
        item->setText(1, QString::number(c.y));
        if (c.base) {
            item->setText(2, sideText(*c.base));
            item->setIcon(2, m_icons.of(*c.base));
        } else {
            item->setText(2, QStringLiteral("なし"));
        }
        item->setText(3, sideText(c.ours));
        item->setIcon(3, m_icons.of(c.ours));
        item->setText(4, sideText(c.theirs));
        item->setIcon(4, m_icons.of(c.theirs));
        item->setData(0, kCellRole, c.y * MAP_SIDE + c.x);
        // The three texts go in by one call, so that a tile name with a percent sign and a digit
        // in it is not taken for a place to fill.
        const QString spoken = QStringLiteral("X %1, Y %2: 衝突: 元 (BASE) %3, 自分 (LOCAL) %4, 相手 (REMOTE) %5")
                                   .arg(c.x)
                                   .arg(c.y)
                                   .arg(item->text(2), item->text(3), item->text(4));
        // Each column speaks the whole row, whichever of them is read out.
        for (int column = 0; column < 5; ++column)
            item->setData(column, Qt::AccessibleTextRole, spoken);
    }
    // If the last row went, the one now last is taken: row 4 of five becomes row 3 of four. An
    // empty list is left alone, as the limit would be -1.
    if (m_conflicts->topLevelItemCount() > 0)
        PointAtRow(*m_conflicts, m_conflicts->model()->index(std::min(current, m_conflicts->topLevelItemCount() - 1), 0));

    m_findings->clear();
    for (const RuleFinding& f : m_merge.findings()) {
        auto* item = new QTreeWidgetItem(m_findings);
        const QString message = QString::fromStdString(f.message);
        item->setText(0, QString::number(f.x));
        item->setText(1, QString::number(f.y));
        item->setText(2, m_tileName(f.tile));
        item->setIcon(2, m_icons.of(f.tile));
        item->setText(3, message);
        item->setToolTip(3, message);
        item->setData(0, kCellRole, f.y * MAP_SIDE + f.x);
        const QString spoken = QStringLiteral("X %1, Y %2: %3 — %4").arg(f.x).arg(f.y).arg(item->text(2), message);
        for (int column = 0; column < 4; ++column)
            item->setData(column, Qt::AccessibleTextRole, spoken);
    }
    const bool kept = m_merge.findingsKept();
    m_findingsTitle->setText(kept ? QStringLiteral("マージで増えた指摘 (残して解決)") : QStringLiteral("マージで増えた指摘"));
    // Without findings, the title and list are hidden and leave their room to the conflicts.
    m_findingsTitle->setVisible(!m_merge.findings().empty());
    m_findings->setVisible(!m_merge.findings().empty());

    // Told once a change of the count: a side taken, its undo.
    const int open = m_merge.openCount();
    setWindowTitle(QStringLiteral("衝突 — 残り %1 件").arg(open));
    // m_toldCount starts at -1, so the first filling sets the name even with 0 conflicts open.
    if (open != m_toldCount) {
        m_toldCount = open;
        m_conflicts->setAccessibleName(QStringLiteral("衝突: 残り %1 件").arg(open));
    }
    const QString findingsName = QStringLiteral("マージで増えた指摘: %1 件").arg(m_merge.findings().size());
    if (m_findings->accessibleName() != findingsName)
        m_findings->setAccessibleName(findingsName);
}

void ConflictsWindow::showCell(MapCell cell)
{
    // Without this, pointing at the row would emit chosen and send the cell back to the map that
    // it came from. It is undone on the early return too. A cell with no open conflict leaves the
    // current row as it was.
    const QScopedValueRollback refilling(m_refilling, true);
    for (int k = 0; k < m_conflicts->topLevelItemCount(); ++k) {
        QTreeWidgetItem* item = m_conflicts->topLevelItem(k);
        if (item->data(0, kCellRole).toInt() == cell.row * MAP_SIDE + cell.column) {
            PointAtRow(*m_conflicts, m_conflicts->model()->index(k, 0));
            return;
        }
    }
}

void ConflictsWindow::saved(const QString& verdict)
{
    m_verdict->setText(QStringLiteral("セーブしました。git には「%1」と伝わります。").arg(verdict));
    m_verdict->setAccessibleName(m_verdict->text());
    // Set here and not in the constructor, because text selectable by keyboard also lets the label
    // take the focus on a click.
    m_verdict->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_verdict->show();
}
