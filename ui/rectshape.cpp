// The rectangle shape.
#include "rectshape.h"

#include <QWidget>

// Keeps the rectangle that a widget draws and has the widget repaint as it changes. Each setter
// builds a whole new rectangle from the present one and leaves the rest to changeTo().
RectShape::RectShape(QWidget* box, QRect geometry) : m_box(box), m_geometry(geometry) {}

void RectShape::Move(int left, int top)
{
    changeTo(QRect(QPoint(left, top), m_geometry.size()));
}

void RectShape::setWidth(int width)
{
    changeTo(QRect(m_geometry.topLeft(), QSize(width, m_geometry.height())));
}

void RectShape::setHeight(int height)
{
    changeTo(QRect(m_geometry.topLeft(), QSize(m_geometry.width(), height)));
}

void RectShape::changeTo(QRect geometry)
{
    // An unchanged rectangle asks for no repaint.
    if (geometry == m_geometry)
        return;
    // The old place and the new one are repainted.
    m_box->update(m_geometry);
    m_geometry = geometry;
    m_box->update(m_geometry);
}
