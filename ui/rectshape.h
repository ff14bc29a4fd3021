// A hollow red rectangle inside a picture box, placed and sized in the box's
// pixels. It is drawn over the box's image, clipped to the box, and lets the
// mouse through.
#pragma once

#include <QRect>

class PictureBox;

class RectShape {
public:
    RectShape(PictureBox* box, QRect geometry);
    ~RectShape();
    RectShape(const RectShape&) = delete;
    RectShape& operator=(const RectShape&) = delete;

    void Move(int left, int top);
    void setWidth(int width);
    void setHeight(int height);
    QRect geometry() const { return m_geometry; }

private:
    void changeTo(QRect geometry);

    PictureBox* m_box;
    QRect m_geometry;
};
