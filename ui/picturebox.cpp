// The picture box and its rectangle shapes.
#include "picturebox.h"

#include "rectshape.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

PictureBox::PictureBox(QSize size, QWidget* parent)
    : QWidget(parent)
    , m_backColor(palette().color(QPalette::Base))
    , m_image(size, QImage::Format_RGB32)
{
    setFixedSize(size);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_image.fill(m_backColor);
}

void PictureBox::setPicture(const QImage& picture)
{
    m_image.fill(m_backColor);
    // Copies of tile blocks are straight scan-line copies, so the picture is
    // made opaque RGB32 here, once, whatever format it came in.
    const QImage visible = picture.copy(QRect(QPoint(0, 0), m_image.size()).intersected(picture.rect()));
    QPainter painter(&m_image);
    painter.drawImage(0, 0, visible.convertToFormat(QImage::Format_RGB32));
    painter.end();
    Refresh();
}

int PictureBox::ButtonCode(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
        | (buttons & Qt::MiddleButton ? 4 : 0);
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.drawImage(dirty.topLeft(), m_image, dirty);
    painter.setPen(QColor(255, 0, 0));
    painter.setBrush(Qt::NoBrush);
    for (const RectShape* shape : m_shapes) {
        const QRect r = shape->geometry();
        if (r.width() > 0 && r.height() > 0)
            painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(ButtonCode(event->buttons()), event->position().x(), event->position().y());
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressedHere = true;
    QWidget::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is the left button pressed and let go over the box, however far
    // the pointer travelled in between.
    if (event->button() == Qt::LeftButton) {
        const bool click = m_leftPressedHere && rect().contains(event->position().toPoint());
        m_leftPressedHere = false;
        if (click)
            emit clicked();
    }
}

RectShape::RectShape(PictureBox* box, QRect geometry) : m_box(box), m_geometry(geometry)
{
    m_box->m_shapes.push_back(this);
    m_box->update(m_geometry);
}

RectShape::~RectShape()
{
    auto& shapes = m_box->m_shapes;
    shapes.erase(std::remove(shapes.begin(), shapes.end(), this), shapes.end());
}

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
    if (geometry == m_geometry)
        return;
    m_box->update(m_geometry);
    m_geometry = geometry;
    m_box->update(m_geometry);
}
