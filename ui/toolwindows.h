// What the editor's tool windows (the findings, the conflicts) share: their
// place beside the editor, and the tiles' pictures as icons; and the
// messages that show beside the editor while the painting goes on.
#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>

class QAbstractItemView;
class QModelIndex;
class QWidget;

// Moves the tool window beside the owner's window where the screen leaves
// room for it whole: to the right, else to the left, else below; where no
// side has room, at the screen's right edge over the owner's, as wide as it
// wants to be (as far as the screen goes), so that its rows read whole.
void PlaceBeside(QWidget& tool, const QWidget& owner);
// The same as geometry: where a tool window of size wanted goes beside a
// window whose frame is owner, on a screen whose free area is room.
QRect PlaceBesideIn(const QRect& owner, const QSize& wanted, const QRect& room);

// A message that leaves the painting going: made once into box, a child of
// owner named objectName, then given its icon and words and shown; named for
// a screen reader by what it says. With takesKeys false it shows without
// taking the keyboard.
void ShowAside(QPointer<QMessageBox>& box, QWidget* owner, const QString& objectName, QMessageBox::Icon icon,
               const QString& text, const QString& detail, bool takesKeys);

// A modal question of two answers over owner, named objectName: the safe
// one (doing nothing) is the default and Escape's. Which was chosen, or
// neither where the box was closed without a button.
enum class Answer { Safe, Other, Neither };
Answer Ask(QWidget* owner, const QString& objectName, const QString& title, const QString& text, const QString& detail,
           const QString& safe, const QString& other);

// A tool window as a screen reader meets it: a window of its own, whose
// coming to the front is told, not a part of the editor's.
void ReadAsWindow(QWidget& tool);

// The row of a tool window's list that follows the map while the keys are
// elsewhere. Where the list has the keys, the row becomes its current one;
// elsewhere it is only selected, since a screen reader follows the current
// row as the focus, and it becomes the current one once the list takes the
// keys (FollowKeys, once a list).
void PointAtRow(QAbstractItemView& list, const QModelIndex& row);
void FollowKeys(QAbstractItemView& list);
// The row pointed at: the current one, else the one selected.
QModelIndex PointedRow(const QAbstractItemView& list);

// Each tile's 32 x 32 picture as an icon, made once.
class TileIcons {
public:
    explicit TileIcons(std::function<QImage(std::int16_t)> tilePicture) : m_tilePicture(std::move(tilePicture)) {}
    QIcon of(std::int16_t tile) const;
    // The pictures taken again, from a new sheet.
    void clear() { m_icons.clear(); }

private:
    std::function<QImage(std::int16_t)> m_tilePicture;
    mutable QHash<std::int16_t, QIcon> m_icons;
};
