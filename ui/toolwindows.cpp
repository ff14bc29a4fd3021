// What the editor's tool windows share.
#include "toolwindows.h"

#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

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

void PlaceBeside(QWidget& tool, const QWidget& owner)
{
    QPoint at = owner.frameGeometry().topRight() + QPoint(8, 0);
    if (const QScreen* shown = owner.screen()) {
        const QRect room = shown->availableGeometry();
        constexpr int kNarrowest = 240;
        const int wide = std::max(kNarrowest, std::min(tool.width(), room.right() - at.x()));
        tool.resize(wide, tool.height());
        at.setX(std::max(room.left(), std::min(at.x(), room.right() - wide)));
    }
    tool.move(at);
}

QIcon TileIcons::of(std::int16_t tile) const
{
    auto found = m_icons.constFind(tile);
    if (found == m_icons.constEnd())
        found = m_icons.insert(tile, QIcon(QPixmap::fromImage(m_tilePicture(tile))));
    return *found;
}
