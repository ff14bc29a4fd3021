// What the editor's tool windows share.
#include "toolwindows.h"

#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

constexpr int kToolGap = 8;  // between the owner's frame and the tool window

} // namespace

void ShowAside(QPointer<QMessageBox>& box, QWidget* owner, const QString& objectName, QMessageBox::Icon icon,
               const QString& text, const QString& detail, bool takesKeys)
{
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
    const QSize size = wanted.boundedTo(room.size());
    const auto inRoom = [&](QPoint at) {
        const QRect rect(at, size);
        return room.contains(rect) ? std::optional<QRect>(rect) : std::nullopt;
    };
    const int top = std::clamp(owner.top(), room.top(), room.bottom() - size.height() + 1);
    const int left = std::clamp(owner.left(), room.left(), room.right() - size.width() + 1);
    for (const QPoint at : {QPoint(owner.right() + 1 + kToolGap, top), QPoint(owner.left() - kToolGap - size.width(), top),
                            QPoint(left, owner.bottom() + 1 + kToolGap)})
        if (const std::optional<QRect> fits = inRoom(at))
            return *fits;
    return QRect(QPoint(room.right() + 1 - size.width(), top), size);
}

QIcon TileIcons::of(std::int16_t tile) const
{
    auto found = m_icons.constFind(tile);
    if (found == m_icons.constEnd())
        found = m_icons.insert(tile, QIcon(QPixmap::fromImage(m_tilePicture(tile))));
    return *found;
}
