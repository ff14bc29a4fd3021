// The findings window.
#include "findingswindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Rows one tile's picture high: the list's layout asks no text for its size,
// which would shape every message again at each change.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(0, 36); }
};

// A header whose height is measured once per font and style: the list lays
// itself out again whenever rows come or go, and would shape the four
// titles each time.
class SteadyHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;
    QSize sizeHint() const override
    {
        if (m_height < 0)
            m_height = QHeaderView::sizeHint().height();
        return QSize(length(), m_height);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_height = -1;
        return QHeaderView::event(event);
    }

private:
    mutable int m_height = -1;
};

} // namespace

FindingRows::FindingRows(std::function<QImage(std::int16_t)> tilePicture, std::function<QString(std::int16_t)> tileName,
                         QObject* parent)
    : QAbstractTableModel(parent), m_icons(std::move(tilePicture)), m_tileName(std::move(tileName))
{
}

int FindingRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FindingRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant FindingRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= m_rows.size())
        return {};
    const RuleFinding& f = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return f.x;
        case 1: return f.y;
        case 2: return m_tileName(f.tile);
        default: return QString::fromStdString(f.message);
        }
    case Qt::DecorationRole:
        return index.column() == 2 ? QVariant(m_icons.of(f.tile)) : QVariant();
    case Qt::ToolTipRole:
        return index.column() == 3 ? QVariant(QString::fromStdString(f.message)) : QVariant();
    case Qt::AccessibleTextRole:
        // What a screen reader says of the row: the cell, its tile and why.
        return QStringLiteral("X %1, Y %2: %3 — %4")
            .arg(f.x)
            .arg(f.y)
            .arg(m_tileName(f.tile), QString::fromStdString(f.message));
    default:
        return {};
    }
}

QVariant FindingRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QString titles[kColumns] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("マップチップ"),
                                             QStringLiteral("内容")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
        return titles[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void FindingRows::show(const std::vector<RuleFinding>& findings)
{
    // Rows come or go only at the end, and only the rows between the first
    // and the last that changed are told as changed: the view asks again
    // for what it shows of them, and nothing else is made.
    const std::size_t now = findings.size();
    if (now < m_rows.size()) {
        beginRemoveRows({}, int(now), int(m_rows.size()) - 1);
        m_rows.resize(now);
        endRemoveRows();
    }
    int first = -1, last = -1;
    for (std::size_t k = 0; k < m_rows.size(); ++k)
        if (!(m_rows[k] == findings[k])) {
            m_rows[k] = findings[k];
            first = first < 0 ? int(k) : first;
            last = int(k);
        }
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, kColumns - 1));
    if (now > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(now) - 1);
        m_rows.insert(m_rows.end(), findings.begin() + std::ptrdiff_t(m_rows.size()), findings.end());
        endInsertRows();
    }
}

void FindingRows::sheetChanged()
{
    m_icons.clear();
    if (!m_rows.empty())
        emit dataChanged(index(0, 2), index(rowCount() - 1, 2), {Qt::DecorationRole});
}

FindingsWindow::FindingsWindow(RuleFindings& findings, std::function<QImage(std::int16_t)> tilePicture,
                               std::function<QString(std::int16_t)> tileName, QWidget* owner)
    : QWidget(owner, Qt::Tool), m_findings(findings), m_tileName(tileName)
{
    setObjectName(QStringLiteral("findings"));
    ReadAsWindow(*this);
    auto* layout = new QVBoxLayout(this);
    // Its text, which is its name to a reader, is given the first time it
    // shows: a reader hears nothing of it while findings are listed.
    m_none = new QLabel(this);
    m_none->setObjectName(QStringLiteral("noFindings"));
    m_none->hide();
    layout->addWidget(m_none);
    m_rows = new FindingRows(std::move(tilePicture), std::move(tileName), this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("findingList"));
    m_list->setHeader(new SteadyHeader(Qt::Horizontal, m_list));
    m_list->setModel(m_rows);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setIconSize(QSize(32, 32));
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 32);
    m_list->setColumnWidth(1, 32);
    m_list->setColumnWidth(2, 150);
    FollowKeys(*m_list);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    m_mend = new QPushButton(QStringLiteral("直す"), this);
    m_mend->setObjectName(QStringLiteral("mend"));
    m_mendAll = new QPushButton(QStringLiteral("すべて直す"), this);
    m_mendAll->setObjectName(QStringLiteral("mendAll"));
    buttons->addWidget(m_mend);
    buttons->addWidget(m_mendAll);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(720, 300);

    m_mendAction = new QAction(QStringLiteral("指摘を直す"), this);
    m_mendAction->setObjectName(QStringLiteral("mendFinding"));
    m_mendAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_mendAction->setToolTip(QStringLiteral("「ルールの検査」で選んだ指摘を直します (Ctrl+M)"));
    m_mendAllAction = new QAction(QStringLiteral("すべての指摘を直す"), this);
    m_mendAllAction->setObjectName(QStringLiteral("mendAllFindings"));
    m_mendAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    m_mendAllAction->setToolTip(QStringLiteral("直し方が一つに決まる指摘を、まとめて 1 手で直します (Ctrl+Shift+M)"));
    addAction(m_mendAction);
    addAction(m_mendAllAction);
    m_mend->setToolTip(m_mendAction->toolTip());
    m_mendAll->setToolTip(m_mendAllAction->toolTip());

    connect(m_mend, &QPushButton::clicked, m_mendAction, &QAction::trigger);
    connect(m_mendAll, &QPushButton::clicked, m_mendAllAction, &QAction::trigger);
    connect(m_mendAction, &QAction::triggered, this, [this] {
        const std::size_t k = selected();
        if (k >= m_findings.findings().size())
            return;
        const RuleFinding finding = m_findings.findings()[k];
        if (const std::optional<std::int16_t> tile = m_findings.mend(k))
            emit mended(QStringLiteral("X %1, Y %2 を直しました: %3").arg(finding.x).arg(finding.y).arg(m_tileName(*tile)));
    });
    connect(m_mendAllAction, &QAction::triggered, this, [this] {
        if (const int cells = m_findings.mendAll())
            emit mended(QStringLiteral("%1 マスを直しました").arg(cells));
    });
    connect(m_list, &QTreeView::activated, this, [this](const QModelIndex& row) {
        const std::size_t k = std::size_t(row.row());
        if (row.isValid() && k < m_findings.findings().size())
            emit goTo({m_findings.findings()[k].y, m_findings.findings()[k].x});
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &FindingsWindow::updateButtons);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FindingsWindow::updateButtons);
    connect(&m_findings, &RuleFindings::changed, this, &FindingsWindow::refill);
    m_repaint.setSingleShot(true);
    connect(&m_repaint, &QTimer::timeout, this, [this] {
        m_sinceRepaint.start();
        m_list->setUpdatesEnabled(true);  // which draws it all once
    });
    refill();
}

void FindingsWindow::placeBeside(const QWidget& owner)
{
    PlaceBeside(*this, owner);
}

std::size_t FindingsWindow::selected() const
{
    const QModelIndex current = PointedRow(*m_list);
    return current.isValid() ? std::size_t(current.row()) : std::size_t(-1);
}

void FindingsWindow::refill()
{
    // A stamp dragged over slimes changes the findings at every move; the
    // rows follow in the same event.
    if (m_repaint.isActive()) {
        // Drawn when the timer comes.
    } else if (m_sinceRepaint.isValid() && m_sinceRepaint.elapsed() < kRepaintMs) {
        m_list->setUpdatesEnabled(false);
        m_repaint.start(int(kRepaintMs - m_sinceRepaint.elapsed()));
    } else {
        m_sinceRepaint.start();
    }
    const std::vector<RuleFinding>& findings = m_findings.findings();
    const int count = int(findings.size());
    // Rows that go move the current row, which a screen reader would follow
    // as the focus: where the keys are elsewhere, the row is only selected.
    if (!m_list->hasFocus() && m_list->currentIndex().isValid())
        PointAtRow(*m_list, m_list->currentIndex());
    m_rows->show(findings);
    if (count > 0 && !PointedRow(*m_list).isValid())
        PointAtRow(*m_list, m_rows->index(0, 0));
    sayNone();
    // Told once a change of the count, not at every recheck.
    if (count != m_toldCount) {
        m_toldCount = count;
        m_none->setVisible(count == 0);
        m_list->setVisible(count > 0);
        setWindowTitle(count == 0 ? QStringLiteral("ルールの検査") : QStringLiteral("ルールの検査 — %1 件").arg(count));
        m_list->setAccessibleName(QStringLiteral("ルールの検査: 指摘 %1 件").arg(count));
    }
    m_mendAllAction->setEnabled(std::any_of(findings.begin(), findings.end(), [&](const RuleFinding& f) {
        return m_findings.mendable(std::size_t(&f - findings.data()));
    }));
    updateButtons();
}

void FindingsWindow::sheetChanged()
{
    m_rows->sheetChanged();
}

void FindingsWindow::updateButtons()
{
    m_mendAction->setEnabled(m_findings.mendable(selected()));
    m_mend->setEnabled(m_mendAction->isEnabled());
    m_mendAll->setEnabled(m_mendAllAction->isEnabled());
}

void FindingsWindow::sayNone()
{
    // Once the rules are looked at and find nothing: before that, none found
    // is no news, and a reader hears nothing of the hidden line.
    if (m_findings.active() && m_findings.findings().empty() && m_none->text().isEmpty())
        m_none->setText(QStringLiteral("ルールに反するところはありません。"));
}

void FindingsWindow::showEvent(QShowEvent* event)
{
    sayNone();
    QWidget::showEvent(event);
}

void FindingsWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && event->spontaneous())
        emit closedByHand();
}
