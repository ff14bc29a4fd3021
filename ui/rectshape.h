// A hollow red rectangle inside a picture box, placed and sized in the box's
// pixels. It is drawn over the box's image, clipped to the box, and lets the
// mouse through. The box owns it (PictureBox::addShape).
#pragma once

#include <QRect>

class QWidget;

class RectShape {
public:
    // box is the widget that draws the shape and is repainted where it moves.
    RectShape(QWidget* box, QRect geometry);
    RectShape(const RectShape&) = delete;
    RectShape& operator=(const RectShape&) = delete;

    void Move(int left, int top);
    void setWidth(int width);
    void setHeight(int height);
    QRect geometry() const { return m_geometry; }

private:
    void changeTo(QRect geometry);

    QWidget* m_box;
    QRect m_geometry;
};
