// The marks of the rules' findings.
#include "findingmarks.h"

#include "model/game_rules.h"
#include "model/tile_geometry.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

void MarkFinding(QImage& image, int column, int row, std::string_view rule)
{
    const QRect cell(column * TILE_PX, row * TILE_PX, TILE_PX, TILE_PX);
    if (!image.rect().contains(cell))
        return;
    QPainterPath shape;
    bool filled = false;
    if (rule == RULE_FLOOR) {
        for (const int y : {20, 24, 28}) {
            shape.moveTo(6, y);
            shape.lineTo(26, y);
        }
    } else if (rule == RULE_ENEMY_LIMIT) {
        shape.moveTo(7, 7);
        shape.lineTo(25, 25);
        shape.moveTo(25, 7);
        shape.lineTo(7, 25);
    } else if (rule == RULE_TOP_LEFT_FRAME) {
        shape.moveTo(3, 3);
        shape.lineTo(15, 3);
        shape.lineTo(3, 15);
        shape.closeSubpath();
        filled = true;
    } else {
        shape.addEllipse(QPointF(16, 16), 7, 7);
    }
    QPainter painter(&image);
    painter.translate(cell.topLeft());
    // Without smoothing, so that a mark is the same pixels wherever it is
    // drawn.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QBrush fill = filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush);
    painter.strokePath(shape, QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(fill);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(shape);
}
