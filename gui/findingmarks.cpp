// The marks of the rules' findings.
#include "findingmarks.h"

#include "model/editor_state.h"
#include "model/game_rules.h"
#include "model/tile_geometry.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The shapes, made once, in a cell's own coordinates.
struct Shapes {
    QPainterPath floor, enemy, frame, noCode;
    Shapes()
    {
        // Two short bars in the corner, an equals sign: the tile stays
        // readable under the mark.
        for (const int y : {23, 28}) {
            floor.moveTo(20, y);
            floor.lineTo(28, y);
        }
        enemy.moveTo(7, 7);
        enemy.lineTo(25, 25);
        enemy.moveTo(25, 7);
        enemy.lineTo(7, 25);
        frame.moveTo(3, 3);
        frame.lineTo(15, 3);
        frame.lineTo(3, 15);
        frame.closeSubpath();
        noCode.addEllipse(QPointF(16, 16), 7, 7);
    }
};

// A mark drawn once, on a clear cell, to be laid over cells as it is: with
// no smoothing its pixels are either the mark's or clear.
QImage MarkImage(const QPainterPath& shape, bool filled)
{
    QImage mark(TILE_PX, TILE_PX, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.strokePath(shape, QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(shape);
    return mark;
}

} // namespace

void MarkFound(QPainter& painter, int column, int row)
{
    if (column < 0 || row < 0 || column >= VIEW_CELLS || row >= VIEW_CELLS)
        return;
    static const QImage found = [] {
        QPainterPath square;
        square.addRect(21, 21, 7, 7);
        return MarkImage(square, true);
    }();
    painter.drawImage(column * TILE_PX, row * TILE_PX, found);
}

void MarkFinding(QPainter& painter, int column, int row, std::string_view rule)
{
    if (column < 0 || row < 0 || column >= VIEW_CELLS || row >= VIEW_CELLS)
        return;
    static const Shapes shapes;
    static const QImage floor = MarkImage(shapes.floor, false), enemy = MarkImage(shapes.enemy, false),
                        frame = MarkImage(shapes.frame, true), noCode = MarkImage(shapes.noCode, false);
    const QImage& mark = rule == RULE_FLOOR ? floor
        : rule == RULE_ENEMY_LIMIT          ? enemy
        : rule == RULE_TOP_LEFT_FRAME       ? frame
                                            : noCode;
    painter.drawImage(column * TILE_PX, row * TILE_PX, mark);
}
