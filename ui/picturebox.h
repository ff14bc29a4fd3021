// A picture box: a widget that shows a persistent off-screen image of its own
// size. Drawing goes into the image and reaches the screen at the next
// Refresh. Hollow rectangle shapes are drawn over the image, never into it.
// Pointer moves are reported with the buttons held, also while a button
// pressed over the box is held and the pointer is outside it. A box given a
// grid of cells takes keys as well, and turns them into the same moves,
// presses and releases: its users see no key codes.
#pragma once

#include "rectshape.h"

#include <QAccessible>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

// The mark of the focus the keys brought: black and white dashes along the
// inside of rect's edge.
void DrawKeyFocus(QPainter& painter, const QRect& rect);

class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QSize size, QWidget* parent = nullptr);
    // A box holding a picture from the start, as setPicture leaves it.
    PictureBox(QSize size, const QImage& picture, QWidget* parent = nullptr);
    ~PictureBox() override;

    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }
    QColor backColor() const { return m_backColor; }

    // The picture lands at the image's top-left; what it does not cover shows
    // the background colour. Larger pictures are cut to the box.
    void setPicture(const QImage& picture);

    // A hollow red rectangle over the image, owned by the box.
    RectShape* addShape(QRect geometry);

    // Shows the image as it is now.
    void Refresh() { update(); }

    // What the box is to assistive technology: a picture by default.
    QAccessible::Role accessibleRole() const { return m_role; }
    void setAccessibleRole(QAccessible::Role role) { m_role = role; }

    // A new accessible name, told to assistive technology as a change (Qt
    // sends the event), so that a screen reader says it: the focused box's
    // frame has moved.
    void sayName(const QString& name);
    // Whether sayName gave a new name while the event now handled is: what
    // the action said already.
    bool saidJustNow() const { return m_saidJustNow; }

    // Shows that the box has the focus, once the keys have brought it there
    // or worked in it; the pointer over the box takes the mark away, so that
    // under the mouse the box shows only its image and frames.
    void showKeyFocus();

    // Mouse buttons as the handlers see them: 1 left, 2 right, 4 middle, summed.
    static int ButtonCode(Qt::MouseButtons buttons);

    // Keys over a box of columns x rows cells of 32 pixels stand for the
    // pointer at the cell the pointer or the keys last reached:
    //   arrows             a move one cell over, stopping at the edges
    //   Shift + arrows     a drag of the left button: the press, the cell it
    //                      starts from and each cell reached; Shift let go
    //                      (or the focus lost) is the release
    //   Space, Enter       a click of the left button (with Shift held, the
    //                      first of a drag that lasts until Shift is let go)
    //   I                  a click of the right button
    //   R                  the right button pressed there; R again lets it
    //                      go where the keys have moved it, Shift + R with
    //                      Shift held, as the pointer would
    void setKeyGrid(QSize cells) { m_keyGrid = cells; }
    // The cell the keys go on from, where the window put the cursor itself.
    void setKeyCell(QPoint cell) { m_cell = cell; }

    // The tooltip at a point of the box, asked as the pointer rests there;
    // none where it gives an empty text.
    void setToolTipAt(std::function<QString(QPoint)> toolTipAt) { m_toolTipAt = std::move(toolTipAt); }

signals:
    void mouseMoved(int button, double x, double y);
    void clicked();
    // The left button went down over the box, and came up again (after the
    // click it may make): the bounds of a stroke.
    void leftPressed();
    void leftReleased();
    // The wheel turned over the box: angle in eighths of a degree, 120 a notch.
    void wheelTurned(QPoint angleDelta, Qt::KeyboardModifiers modifiers);
    // The right button went down, and came up, at a point of the box, with
    // the modifiers held as it came up.
    void rightPressed(double x, double y);
    void rightReleased(double x, double y, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QColor m_backColor;
    QImage m_image;
    std::vector<std::unique_ptr<RectShape>> m_shapes;
    bool m_leftPressedHere = false;
    QAccessible::Role m_role = QAccessible::Graphic;
    bool m_keyFocusShown = false;
    bool m_saidJustNow = false;
    std::function<QString(QPoint)> m_toolTipAt;
    QSize m_keyGrid;          // no keys without one
    QPoint m_cell;            // the cell the pointer or the keys last reached
    bool m_keyDrag = false;   // a drag of the keys, until Shift is let go
    bool m_keyRight = false;  // the right button held by the keys

    void hideKeyFocus();
    bool takeKey(const QKeyEvent& key);
    void endKeyDrag();
    // The centre of the current cell, where the keys put the pointer.
    QPointF cellCentre() const;
};
