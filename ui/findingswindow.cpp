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
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rows one tile's picture high: the list's layout asks no text for its size,
// which would shape every message again at each change.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(0, 36); }
};

} // namespace

FindingsWindow::FindingsWindow(RuleFindings& findings, std::function<QImage(std::int16_t)> tilePicture,
                               std::function<QString(std::int16_t)> tileName, QWidget* owner)
    : QWidget(owner, Qt::Tool), m_findings(findings), m_tilePicture(std::move(tilePicture)),
      m_tileName(std::move(tileName))
{
    setObjectName(QStringLiteral("findings"));
    auto* layout = new QVBoxLayout(this);
    m_none = new QLabel(QStringLiteral("ルールに反するところはありません。"), this);
    m_none->setObjectName(QStringLiteral("noFindings"));
    layout->addWidget(m_none);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("findingList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setIconSize(QSize(32, 32));
    m_list->setHeaderLabels({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("マップチップ"),
                             QStringLiteral("内容")});
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 32);
    m_list->setColumnWidth(1, 32);
    m_list->setColumnWidth(2, 150);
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
    connect(m_mendAction, &QAction::triggered, this, [this] { m_findings.mend(selected()); });
    connect(m_mendAllAction, &QAction::triggered, this, [this] { m_findings.mendAll(); });
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const std::size_t k = std::size_t(m_list->indexOfTopLevelItem(item));
        if (k < m_findings.findings().size())
            emit goTo({m_findings.findings()[k].y, m_findings.findings()[k].x});
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, &FindingsWindow::updateButtons);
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
    QPoint at = owner.frameGeometry().topRight() + QPoint(8, 0);
    if (const QScreen* shown = owner.screen()) {
        const QRect room = shown->availableGeometry();
        constexpr int kNarrowest = 240;
        const int wide = std::max(kNarrowest, std::min(width(), room.right() - at.x()));
        resize(wide, height());
        at.setX(std::max(room.left(), std::min(at.x(), room.right() - wide)));
    }
    move(at);
}

std::size_t FindingsWindow::selected() const
{
    return m_list->currentItem() ? std::size_t(m_list->indexOfTopLevelItem(m_list->currentItem())) : std::size_t(-1);
}

void FindingsWindow::refill()
{
    // Rows are kept and only the cells whose text changed are set again: a
    // stamp dragged over slimes changes the findings at every move, and the
    // list follows in the same event.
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
    while (m_list->topLevelItemCount() > count)
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    while (m_list->topLevelItemCount() < count)
        m_list->addTopLevelItem(new QTreeWidgetItem);
    for (int k = 0; k < count; ++k) {
        const RuleFinding& f = findings[std::size_t(k)];
        QTreeWidgetItem* item = m_list->topLevelItem(k);
        // A row that shows this very finding already is left as it is.
        if (!m_iconsStale && std::size_t(k) < m_shown.size() && m_shown[std::size_t(k)] == f)
            continue;
        const QString name = m_tileName(f.tile);
        const QString message = QString::fromStdString(f.message);
        const QString texts[4] = {QString::number(f.x), QString::number(f.y), name, message};
        for (int column = 0; column < 4; ++column)
            if (item->text(column) != texts[column])
                item->setText(column, texts[column]);
        if (item->data(2, Qt::UserRole) != f.tile || m_iconsStale) {
            item->setData(2, Qt::UserRole, f.tile);
            item->setIcon(2, iconOf(f.tile));
        }
        // What a screen reader says of the row: the cell, its tile and why.
        const QString spoken = QStringLiteral("X %1, Y %2: %3 — %4").arg(f.x).arg(f.y).arg(name, message);
        if (item->data(0, Qt::AccessibleTextRole).toString() != spoken)
            for (int column = 0; column < 4; ++column)
                item->setData(column, Qt::AccessibleTextRole, spoken);
        if (item->toolTip(3) != message)
            item->setToolTip(3, message);
    }
    m_iconsStale = false;
    m_shown = findings;
    if (count > 0 && !m_list->currentItem())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // Told once a change of the count, not at every recheck.
    if (count != m_toldCount) {
        m_toldCount = count;
        m_none->setVisible(count == 0);
        m_list->setVisible(count > 0);
        setWindowTitle(count == 0 ? QStringLiteral("ルールの検査") : QStringLiteral("ルールの検査 — %1 件").arg(count));
        m_list->setAccessibleName(QStringLiteral("ルールの検査: 指摘 %1 件").arg(count));
        m_none->setAccessibleName(m_none->text());
    }
    m_mendAllAction->setEnabled(std::any_of(findings.begin(), findings.end(), [&](const RuleFinding& f) {
        return m_findings.mendable(std::size_t(&f - findings.data()));
    }));
    updateButtons();
}

void FindingsWindow::sheetChanged()
{
    m_icons.clear();
    m_iconsStale = true;
    refill();
}

QIcon FindingsWindow::iconOf(std::int16_t tile)
{
    auto found = m_icons.constFind(tile);
    if (found == m_icons.constEnd())
        found = m_icons.insert(tile, QIcon(QPixmap::fromImage(m_tilePicture(tile))));
    return *found;
}

void FindingsWindow::updateButtons()
{
    m_mendAction->setEnabled(m_findings.mendable(selected()));
    m_mend->setEnabled(m_mendAction->isEnabled());
    m_mendAll->setEnabled(m_mendAllAction->isEnabled());
}

void FindingsWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && event->spontaneous())
        emit closedByHand();
}
