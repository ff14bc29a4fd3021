// What the editor's tool windows share.
#include "toolwindows.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

constexpr int kToolGap = 8;  // between the owner's frame and the tool window

constexpr char kReadAsWindow[] = "zelkaraReadAsWindow";

// Qt asks this for an interface; the null result for an object without the property leaves Qt to
// use its usual one.
QAccessibleInterface* ToolWindowAccessible(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && object->property(kReadAsWindow).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

// Makes the row selected while the list had no keys its current one when
// it takes them, before the list would choose its first row.
class CurrentWithKeys : public QObject {
public:
    // The filter is the list's child, so it goes with the list and m_list stays valid.
    explicit CurrentWithKeys(QAbstractItemView& list) : QObject(&list), m_list(list) { list.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key the list takes before its window told it of the focus acts
        // on that row too.
        const bool keys = event->type() == QEvent::FocusIn || event->type() == QEvent::KeyPress;
        // A current row that is already valid is left alone.
        if (watched == &m_list && keys && !m_list.currentIndex().isValid()) {
            const QModelIndex row = PointedRow(m_list);
            if (row.isValid())
                m_list.selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
        }
        // The event still goes on to the list, which then finds a current row.
        return false;
    }

private:
    QAbstractItemView& m_list;
};

} // namespace

void ReadAsWindow(QWidget& tool)
{
    // A local static, so the factory is installed once however many windows are marked.
    static const bool installed = (QAccessible::installFactory(ToolWindowAccessible), true);
    Q_UNUSED(installed);
    // Qt keeps the first interface it makes for an object, so the mark must be set before one is
    // asked for.
    tool.setProperty(kReadAsWindow, true);
}

void PointAtRow(QAbstractItemView& list, const QModelIndex& row)
{
    if (list.hasFocus()) {
        list.setCurrentIndex(row);
        return;
    }
    QItemSelectionModel& rows = *list.selectionModel();
    // A current row left here would win in PointedRow and keep CurrentWithKeys from acting.
    if (rows.currentIndex().isValid())
        rows.clearCurrentIndex();
    // Whole rows, because selectedRows() in PointedRow skips partly selected ones. An invalid row
    // just clears the selection.
    rows.select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (row.isValid())
        list.scrollTo(row);
}

void FollowKeys(QAbstractItemView& list)
{
    new CurrentWithKeys(list);
}

QModelIndex PointedRow(const QAbstractItemView& list)
{
    if (list.currentIndex().isValid())
        return list.currentIndex();
    const QModelIndexList selected = list.selectionModel()->selectedRows();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

void ShowAside(QPointer<QMessageBox>& box, QWidget* owner, const QString& objectName, QMessageBox::Icon icon,
               const QString& text, const QString& detail, bool takesKeys)
{
    // Closing deletes the box and so empties the QPointer. While it is open, another call changes
    // only its icon and words; owner, objectName and takesKeys count only when it is made.
    if (!box) {
        box = new QMessageBox(icon, QStringLiteral("Zelkara"), text, QMessageBox::Ok, owner);
        box->setObjectName(objectName);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setAttribute(Qt::WA_ShowWithoutActivating, !takesKeys);
        box->setModal(false);
    }
    box->setIcon(icon);
    box->setText(text);
    box->setInformativeText(detail);
    box->show();
    // Named by what it says once it is there, which a screen reader hears
    // as the message's own name.
    QTimer::singleShot(0, box, [shown = box, text] {
        // shown is a copy of the pointer, so a box made later is not named by an earlier call.
        if (shown)
            shown->setAccessibleName(text);
    });
}

Answer Ask(QWidget* owner, const QString& objectName, const QString& title, const QString& text, const QString& detail,
           const QString& safe, const QString& other)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, owner);
    box.setObjectName(objectName);
    box.setInformativeText(detail);
    QPushButton* safeButton = box.addButton(safe, QMessageBox::RejectRole);
    QPushButton* otherButton = box.addButton(other, QMessageBox::AcceptRole);
    box.setDefaultButton(safeButton);
    box.setEscapeButton(safeButton);
    box.exec();
    // The choice is read from the button clicked, since exec() gives no standard code for custom
    // buttons.
    return box.clickedButton() == safeButton ? Answer::Safe
         : box.clickedButton() == otherButton ? Answer::Other
                                              : Answer::Neither;
}

void PlaceBeside(QWidget& tool, const QWidget& owner)
{
    const QScreen* shown = owner.screen();
    if (!shown) {
        tool.move(owner.frameGeometry().topRight() + QPoint(kToolGap, 0));
        return;
    }
    const QRect placed = PlaceBesideIn(owner.frameGeometry(), tool.size(), shown->availableGeometry());
    tool.resize(placed.size());
    tool.move(placed.topLeft());
}

QRect PlaceBesideIn(const QRect& owner, const QSize& wanted, const QRect& room)
{
    // Never larger than room, which keeps the clamps below from getting a lower bound above the
    // upper.
    const QSize size = wanted.boundedTo(room.size());
    const auto inRoom = [&](QPoint at) {
        const QRect rect(at, size);
        return room.contains(rect) ? std::optional<QRect>(rect) : std::nullopt;
    };
    // bottom() is the last row inside, hence the + 1: in a room 1040 high from 0, a tool 400 high
    // gets at most 1039 - 400 + 1 = 640.
    const int top = std::clamp(owner.top(), room.top(), room.bottom() - size.height() + 1);
    const int left = std::clamp(owner.left(), room.left(), room.right() - size.width() + 1);
    // Tried in order. With a room 1920 wide and a tool 300 wide, an owner spanning 1000 to 1799
    // gives 1808 on the right, which runs over, then 1000 - 8 - 300 = 692 on the left, which fits.
    for (const QPoint at : {QPoint(owner.right() + 1 + kToolGap, top), QPoint(owner.left() - kToolGap - size.width(), top),
                            QPoint(left, owner.bottom() + 1 + kToolGap)})
        if (const std::optional<QRect> fits = inRoom(at))
            return *fits;
    return QRect(QPoint(room.right() + 1 - size.width(), top), size);
}

QIcon TileIcons::of(std::int16_t tile) const
{
    // m_tilePicture is called only for a tile not yet in the mutable hash, so a changed sheet
    // shows only after clear().
    auto found = m_icons.constFind(tile);
    if (found == m_icons.constEnd())
        found = m_icons.insert(tile, QIcon(QPixmap::fromImage(m_tilePicture(tile))));
    return *found;
}
