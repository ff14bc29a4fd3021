// The replace window.
#include "replacewindow.h"

#include "model/tile_geometry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets a tile to find, a tile to put and a place be chosen, and shows how many cells that
// concerns. It writes no cell itself: the button emits replaceRequested with the choices of that
// moment. Both tile boxes are filled in tile order, so an index is the tile number, which find(),
// put() and setFind() rely on. refresh() derives the count and the button's state; the boxes call
// it themselves, but a change of the map or the view needs a call from outside.
constexpr int kSheetTiles = SHEET_COLUMNS * SHEET_ROWS;

} // namespace

// The grid is held by reference: it must outlive the window, and each count reads its present
// cells.
ReplaceWindow::ReplaceWindow(const MapGrid& cells, std::function<QImage(std::int16_t)> tilePicture,
                             std::function<QString(std::int16_t)> tileName, std::function<CellRect()> viewArea,
                             QWidget* owner)
    : QWidget(owner, Qt::Tool), m_cells(cells), m_icons(std::move(tilePicture)), m_tileName(std::move(tileName)),
      m_viewArea(std::move(viewArea))
{
    setObjectName(QStringLiteral("replaceWindow"));
    setWindowTitle(QStringLiteral("置き換え"));
    ReadAsWindow(*this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_find = new QComboBox(this);
    m_find->setObjectName(QStringLiteral("findTile"));
    m_put = new QComboBox(this);
    m_put->setObjectName(QStringLiteral("putTile"));
    m_where = new QComboBox(this);
    m_where->setObjectName(QStringLiteral("where"));
    m_where->addItems({QStringLiteral("マップ全体"), QStringLiteral("表示中の 15 × 15 マス")});
    for (QComboBox* box : {m_find, m_put})
        box->setIconSize(QSize(TILE_PX, TILE_PX));
    form->addRow(QStringLiteral("探すマップチップ:"), m_find);
    form->addRow(QStringLiteral("置くマップチップ:"), m_put);
    form->addRow(QStringLiteral("場所:"), m_where);
    layout->addLayout(form);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("count"));
    layout->addWidget(m_count);
    m_replace = new QPushButton(QStringLiteral("置き換える"), this);
    m_replace->setObjectName(QStringLiteral("replace"));
    m_replace->setDefault(true);
    layout->addWidget(m_replace);
    fillTiles();

    // These two decide which cells are marked, so they also emit changed(); the tile to put
    // affects only the count and the button.
    for (QComboBox* box : {m_find, m_where})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            refresh();
            emit changed();
        });
    connect(m_put, &QComboBox::currentIndexChanged, this, &ReplaceWindow::refresh);
    connect(m_replace, &QPushButton::clicked, this, [this] { emit replaceRequested(find(), put(), area()); });
    refresh();
}

void ReplaceWindow::fillTiles()
{
    for (QComboBox* box : {m_find, m_put}) {
        // A box not yet filled has index -1, which becomes tile 0. On a later filling the choice
        // is remembered here, since clear() drops it.
        const int current = std::max(box->currentIndex(), 0);
        // Otherwise clearing and refilling would emit currentIndexChanged along the way, and
        // refresh() would run on a half-filled box.
        const QSignalBlocker quiet(box);
        box->clear();
        for (int tile = 0; tile < kSheetTiles; ++tile)
            box->addItem(m_icons.of(std::int16_t(tile)), QStringLiteral("%1 %2").arg(tile).arg(m_tileName(std::int16_t(tile))));
        box->setCurrentIndex(current);
    }
}

void ReplaceWindow::placeBeside(const QWidget& owner)
{
    PlaceBeside(*this, owner);
}

void ReplaceWindow::setFind(std::int16_t tile)
{
    // A number outside the sheet leaves the choice as it was.
    if (tile >= 0 && tile < kSheetTiles)
        m_find->setCurrentIndex(tile);
}

std::int16_t ReplaceWindow::find() const
{
    return std::int16_t(m_find->currentIndex());
}

std::int16_t ReplaceWindow::put() const
{
    return std::int16_t(m_put->currentIndex());
}

CellRect ReplaceWindow::area() const
{
    // Index 1 is the second entry added in the constructor, so the two must keep their order. The
    // view's cells are asked for at each call, as the view may have moved.
    return m_where->currentIndex() == 1 ? m_viewArea() : kWholeMap;
}

void ReplaceWindow::refresh()
{
    // Counted, not listed: this runs at every change of cells while the
    // window shows, a stroke's too.
    const int count = find() == put() ? 0 : CountTile(m_cells, find(), area());
    const QString where = m_where->currentIndex() == 1 ? QStringLiteral("表示中のマスに") : QStringLiteral("このマップに");
    const QString text = find() == put() ? QStringLiteral("探すマップチップと置くマップチップが同じです")
                                         : QStringLiteral("%1 %2 個").arg(where).arg(count);
    // Told once a change: a reader hears the new count, not every redraw.
    if (m_count->text() != text) {
        m_count->setText(text);
        m_count->setAccessibleName(text);
    }
    // The count is also 0 when both tiles are the same, so the button is off in that case too.
    m_replace->setEnabled(count > 0);
}

void ReplaceWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit changed();
}

void ReplaceWindow::sheetChanged()
{
    // Cleared before filling, because fillTiles() takes its icons from m_icons. The chosen tiles
    // stay chosen.
    m_icons.clear();
    fillTiles();
}
