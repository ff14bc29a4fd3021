// The picture box.
#include "picturebox.h"

#include "platform.h"

#include "gui/copyblock.h"
#include "model/tile_geometry.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

// A picture box as assistive technology reads it: with its own role, not
// the blank "client" of a plain widget.
QAccessibleInterface* PictureBoxAccessible(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<PictureBox*>(object))
        return new QAccessibleWidget(box, box->accessibleRole());
    return nullptr;
}

constexpr int kCellPx = TILE_PX;

} // namespace

PictureBox::PictureBox(QSize size, QWidget* parent) : PictureBox(size, QImage(), parent)
{
}

PictureBox::PictureBox(QSize size, const QImage& picture, QWidget* parent)
    : QWidget(parent)
    , m_backColor(palette().color(QPalette::Base))
    , m_image(picture.isNull() ? BlankImage(size, m_backColor.rgb()) : PaletteImage(picture, size, m_backColor.rgb()))
{
    setFixedSize(size);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    static const bool accessible = (QAccessible::installFactory(PictureBoxAccessible), true);
    Q_UNUSED(accessible);
}

PictureBox::~PictureBox() = default;

void PictureBox::setPicture(const QImage& picture)
{
    // Made opaque RGB32 here, once, whatever format the picture came in.
    m_image = PaletteImage(picture, m_image.size(), m_backColor.rgb());
    Refresh();
}

RectShape* PictureBox::addShape(QRect geometry)
{
    m_shapes.push_back(std::make_unique<RectShape>(this, geometry));
    update(geometry);
    return m_shapes.back().get();
}

void DrawKeyFocus(QPainter& painter, const QRect& rect)
{
    // Dashes of black and white along the inside of the edge, which show on
    // a tile, or a control, of any colour.
    const QRect edge = rect.adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(edge);
    QPen dashes(Qt::black, 1);
    dashes.setDashPattern({3, 3});
    painter.setPen(dashes);
    painter.drawRect(edge);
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
    if (m_keyFocusShown && hasFocus())
        DrawKeyFocus(painter, rect());  // under the red frames
    // Each outline's four sides are drawn as one-pixel strips of the picture
    // turned red, which go to the screen as the picture does: at any scale
    // they cover the device pixels of the 1 x outline scaled up, as the
    // tiles do (a pen's line, or a rectangle filled in device space, lands a
    // device pixel off). Only the sides are copied: a stamp's outline may be
    // the whole view.
    for (const auto& shape : m_shapes) {
        const QRect outline = shape->geometry();
        if (outline.width() <= 0 || outline.height() <= 0 || !(outline & m_image.rect()).intersects(dirty))
            continue;
        const QRect sides[4] = {QRect(outline.left(), outline.top(), outline.width(), 1),
                                QRect(outline.left(), outline.bottom(), outline.width(), 1),
                                QRect(outline.left(), outline.top(), 1, outline.height()),
                                QRect(outline.right(), outline.top(), 1, outline.height())};
        for (const QRect& side : sides) {
            const QRect on = side & m_image.rect();
            if (on.isEmpty())
                continue;
            QImage strip(on.size(), m_image.format());
            strip.fill(QColor(255, 0, 0));
            painter.drawImage(on.topLeft(), strip);
        }
    }
}

bool PictureBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_toolTipAt) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = m_toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void PictureBox::sayName(const QString& name)
{
    // Qt tells the change to the accessibility bridge, once, when one runs.
    if (accessibleName() == name)
        return;
    setAccessibleName(name);
    if (!std::exchange(m_saidJustNow, true))
        QTimer::singleShot(0, this, [this] { m_saidJustNow = false; });
}

void PictureBox::showKeyFocus()
{
    if (!m_keyFocusShown) {
        m_keyFocusShown = true;
        update();
    }
}

void PictureBox::hideKeyFocus()
{
    if (m_keyFocusShown) {
        m_keyFocusShown = false;
        update();
    }
}

void PictureBox::focusInEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        showKeyFocus();
    QWidget::focusInEvent(event);
}

void PictureBox::focusOutEvent(QFocusEvent* event)
{
    // Shift let go elsewhere (Shift+Tab, another window) ends a drag too.
    endKeyDrag();
    m_keyRight = false;
    hideKeyFocus();
    QWidget::focusOutEvent(event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    hideKeyFocus();
    m_cell = QPoint(PixelToCell(event->position().x()), PixelToCell(event->position().y()));
    emit mouseMoved(ButtonCode(event->buttons()), event->position().x(), event->position().y());
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    hideKeyFocus();
    if (event->button() == Qt::LeftButton) {
        m_leftPressedHere = true;
        emit leftPressed();
    } else if (event->button() == Qt::RightButton) {
        emit rightPressed(event->position().x(), event->position().y());
    }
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
        emit leftReleased();
    } else if (event->button() == Qt::RightButton) {
        emit rightReleased(event->position().x(), event->position().y(), event->modifiers());
    }
}

QPointF PictureBox::cellCentre() const
{
    return QPointF(m_cell.x() * kCellPx + kCellPx / 2, m_cell.y() * kCellPx + kCellPx / 2);
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    if (m_keyGrid.isEmpty() || !takeKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    showKeyFocus();
    event->accept();
}

bool PictureBox::takeKey(const QKeyEvent& key)
{
    if (key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    const bool shift = key.modifiers() & Qt::ShiftModifier;
    QPoint step;
    switch (key.key()) {
    case Qt::Key_Left: step = {-1, 0}; break;
    case Qt::Key_Right: step = {1, 0}; break;
    case Qt::Key_Up: step = {0, -1}; break;
    case Qt::Key_Down: step = {0, 1}; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (!m_keyDrag)
            emit leftPressed();
        emit clicked();
        if (shift && !m_keyDrag)
            m_keyDrag = true;  // the stroke lasts until Shift is let go
        else if (!m_keyDrag)
            emit leftReleased();
        return true;
    }
    case Qt::Key_I: {
        const QPointF at = cellCentre();
        emit rightPressed(at.x(), at.y());
        emit rightReleased(at.x(), at.y(), key.modifiers());
        return true;
    }
    case Qt::Key_R: {
        const QPointF at = cellCentre();
        m_keyRight = !m_keyRight;
        if (m_keyRight)
            emit rightPressed(at.x(), at.y());
        else
            emit rightReleased(at.x(), at.y(), key.modifiers());
        return true;
    }
    default: return false;
    }
    if (shift && !m_keyDrag) {
        // A drag starts where the cursor is, as the button pressed there
        // and the pointer moved within the cell.
        m_keyDrag = true;
        emit leftPressed();
        const QPointF at = cellCentre();
        emit mouseMoved(1 | (m_keyRight ? 2 : 0), at.x(), at.y());
    }
    m_cell = QPoint(std::clamp(m_cell.x() + step.x(), 0, m_keyGrid.width() - 1),
                    std::clamp(m_cell.y() + step.y(), 0, m_keyGrid.height() - 1));
    const QPointF at = cellCentre();
    emit mouseMoved((shift && m_keyDrag ? 1 : 0) | (m_keyRight ? 2 : 0), at.x(), at.y());
    return true;
}

void PictureBox::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift)
        endKeyDrag();
    QWidget::keyReleaseEvent(event);
}

void PictureBox::endKeyDrag()
{
    if (!m_keyDrag)
        return;
    m_keyDrag = false;
    emit leftReleased();
}

void PictureBox::wheelEvent(QWheelEvent* event)
{
    emit wheelTurned(event->angleDelta(), event->modifiers());
    event->accept();
}
