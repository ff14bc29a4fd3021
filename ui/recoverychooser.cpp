// The chooser of an earlier run's edits.
#include "recoverychooser.h"

#include "files/file_path.h"
#include "files/map_io.h"
#include "model/cell_changes.h"
#include "model/tile_geometry.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Offers the recoveries as a list of one row each and hands back the path kept in the current row.
// The constructor does nearly all the work: for each recovery it counts the cells that differ from
// the map's file, draws a thumbnail and stores the path under Qt::UserRole. The buttons and an
// activated row only close the dialog, so the list itself holds the choice and chosen() reads it
// from there.
constexpr int kThumbCell = 6;  // pixels a cell in the picture

QImage Thumbnail(const MapGrid& cells, const std::function<QImage(std::int16_t)>& tilePicture)
{
    // The image starts with undefined pixels, and no fill is needed because the squares meet
    // without gaps: with 15 cells a side it is 90 pixels wide, and column 14 covers x 84 to 89.
    QImage picture(VIEW_CELLS * kThumbCell, VIEW_CELLS * kThumbCell, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < VIEW_CELLS; ++row)
        for (int column = 0; column < VIEW_CELLS; ++column)
            painter.drawImage(QRect(column * kThumbCell, row * kThumbCell, kThumbCell, kThumbCell),
                              tilePicture(cells[row][column]));
    return picture;
}

} // namespace

int CellsDifferingFromItsFile(const Recovery::Earlier& earlier)
{
    MapGrid file{};
    // Blanked again on failure, so that the count never depends on what a failed ReadMap left in
    // the grid. An empty map name skips the read.
    if (earlier.map.isEmpty() || !ReadMap(FilePath::fromText(earlier.map), nullptr, file))
        file = MapGrid{};
    return CellsDiffering(earlier.cells, file);
}

RecoveryChooser::RecoveryChooser(const std::vector<Recovery::Earlier>& earlier, int total,
                                 const std::function<QImage(std::int16_t)>& tilePicture, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("recoveryChooser"));
    setWindowTitle(QStringLiteral("前回の編集を戻す"));
    auto* layout = new QVBoxLayout(this);
    // The prompt never names fewer edits than the list has rows. With total 12 and 5 rows it says
    // 12 and adds that the newest 5 are shown; with total 2 and 3 rows it says 3 and adds nothing.
    total = std::max(total, int(earlier.size()));
    const QString more = total > int(earlier.size())
        ? QStringLiteral("新しい %1 件を示します。").arg(earlier.size())
        : QString();
    auto* label = new QLabel(QStringLiteral("保存しないまま終わった編集が %1 件あります。%2戻すものを選んでください。")
                                 .arg(total)
                                 .arg(more),
                             this);
    layout->addWidget(label);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("recoveries"));
    m_list->setIconSize(QSize(VIEW_CELLS * kThumbCell, VIEW_CELLS * kThumbCell));
    label->setBuddy(m_list);
    // Named by its prompt, as a screen reader reads a list: the buddy only
    // gives the list the keys.
    m_list->setAccessibleName(label->text());
    for (const Recovery::Earlier& one : earlier) {
        const QString name = one.map.isEmpty() ? QStringLiteral("名前のないマップ")
                                               : QFileInfo(one.map).fileName()
                                                     + (one.merge ? QStringLiteral(" (マージの結果)") : QString());
        const int differing = CellsDifferingFromItsFile(one);
        const QString against = one.map.isEmpty() ? QStringLiteral("空のマップ") : QStringLiteral("ファイル");
        const QString text = QStringLiteral("%1\n%2\n%3と %4 マス違います")
                                 .arg(one.kept.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), name, against)
                                 .arg(differing);
        // Giving m_list as the parent appends the item and makes the list its owner, so the rows
        // keep the order of earlier.
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(Thumbnail(one.cells, tilePicture))), text, m_list);
        item->setData(Qt::UserRole, one.path);
        // replace() changes its string in place, so it works on a copy; the line breaks become
        // commas for the spoken text.
        item->setData(Qt::AccessibleTextRole, QString(text).replace(QLatin1Char('\n'), QStringLiteral(", ")));
        item->setToolTip(one.map);
    }
    // A row is current from the start, so accepting at once gives a path.
    m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("戻す"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    resize(460, 420);
}

QString RecoveryChooser::chosen() const
{
    // Without a current row, as in an empty list, the answer is an empty string. A cancelled
    // dialog still has its current row, so the caller must look at the dialog's result first.
    return m_list->currentItem() ? m_list->currentItem()->data(Qt::UserRole).toString() : QString();
}
