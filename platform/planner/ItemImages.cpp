/*
 * Draws six small pictures with QPainter primitives, each placed by fractions of a given box so
 * that the same picture is correct at any size, whether it goes to a small screen pixmap or a
 * scaled printed page. drawPlannerImage saves the painter, turns on antialiasing, picks one helper
 * by index and restores the painter, so the caller's pen, brush and render hints come back
 * unchanged. Any index outside 1 to 5, including negative ones, falls back to the tyre.
 */
#include "platform/planner/ItemImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace rovenzia {

namespace {

void tyre(QPainter &p, const QRectF &b)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(b);
    p.setBrush(QColor(190, 190, 190));
    p.drawEllipse(b.adjusted(b.width() * 0.28, b.height() * 0.28, -b.width() * 0.28, -b.height() * 0.28));
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(b.adjusted(b.width() * 0.43, b.height() * 0.43, -b.width() * 0.43, -b.height() * 0.43));
}

void clock(QPainter &p, const QRectF &b)
{
    // The outline's width is a tenth of the box. The hands run from the centre up to 20% below the
    // top and across to 75% of the width, which shows twelve and three.
    p.setPen(QPen(QColor(30, 30, 30), b.width() / 10));
    p.setBrush(Qt::white);
    p.drawEllipse(b.adjusted(0.5, 0.5, -0.5, -0.5));
    const QPointF c = b.center();
    p.drawLine(c, QPointF(c.x(), b.top() + b.height() * 0.2));
    p.drawLine(c, QPointF(b.left() + b.width() * 0.75, c.y()));
}

void tick(QPainter &p, const QRectF &b)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 140, 40));
    p.drawEllipse(b);
    // The pen width is a seventh of the box, and the round caps and joins keep the three-point
    // mark soft at its ends and at its corner.
    QPen pen(Qt::white, b.width() / 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPolygonF mark{QPointF(b.left() + b.width() * 0.25, b.top() + b.height() * 0.52),
                         QPointF(b.left() + b.width() * 0.43, b.top() + b.height() * 0.7),
                         QPointF(b.left() + b.width() * 0.76, b.top() + b.height() * 0.32)};
    p.drawPolyline(mark);
}

void warning(QPainter &p, const QRectF &b)
{
    // The apex is at the top centre and the base is the box's bottom edge. Below, the bar runs
    // from 35% to 65% of the height, and the dot at 82% is a single point that the round-capped
    // pen, an eighth of the box wide, widens into a dot.
    const QPolygonF triangle{QPointF(b.center().x(), b.top()), b.bottomRight(), b.bottomLeft()};
    p.setPen(QPen(QColor(150, 20, 20), b.width() / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 210, 0));
    p.drawPolygon(triangle);
    p.setPen(QPen(QColor(30, 30, 30), b.width() / 8, Qt::SolidLine, Qt::RoundCap));
    const double x = b.center().x();
    p.drawLine(QPointF(x, b.top() + b.height() * 0.35), QPointF(x, b.top() + b.height() * 0.65));
    p.drawPoint(QPointF(x, b.top() + b.height() * 0.82));
}

void car(QPainter &p, const QRectF &b)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 70, 160));
    // The body and cabin overlap. simplified() merges them into one outline, because a path's
    // default odd-even fill would otherwise leave their overlap empty.
    QPainterPath body;
    body.addRoundedRect(QRectF(b.left(), b.top() + b.height() * 0.4, b.width(), b.height() * 0.35), b.width() / 10,
                        b.width() / 10);
    body.addRoundedRect(QRectF(b.left() + b.width() * 0.2, b.top() + b.height() * 0.15, b.width() * 0.55,
                               b.height() * 0.35),
                        b.width() / 8, b.width() / 8);
    p.drawPath(body.simplified());
    p.setBrush(QColor(30, 30, 30));
    // The wheels' radius is 13% of the width, and both are centred at 78% of the height, so they
    // hang below the body, which ends at 75%.
    const double r = b.width() * 0.13;
    p.drawEllipse(QPointF(b.left() + b.width() * 0.25, b.top() + b.height() * 0.78), r, r);
    p.drawEllipse(QPointF(b.left() + b.width() * 0.75, b.top() + b.height() * 0.78), r, r);
}

void star(QPainter &p, const QRectF &b)
{
    QPolygonF points;
    const QPointF c = b.center();
    // Ten points alternate between an outer radius of half the width and an inner radius of a
    // fifth, 36° apart. The first is at -90°, straight up because y grows downwards, so for i = 0
    // the point is (c.x, c.y - 0.5 × width) and for i = 1 it is an inner point at -54°.
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0 ? 0.5 : 0.2) * b.width();
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        points << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
    }
    p.setPen(QPen(QColor(150, 100, 0), b.width() / 16));
    p.setBrush(QColor(255, 200, 30));
    p.drawPolygon(points);
}

} // namespace

void drawPlannerImage(QPainter &painter, const QRectF &box, int index)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 1:
        clock(painter, box);
        break;
    case 2:
        tick(painter, box);
        break;
    case 3:
        warning(painter, box);
        break;
    case 4:
        car(painter, box);
        break;
    case 5:
        star(painter, box);
        break;
    default:
        tyre(painter, box);
        break;
    }
    painter.restore();
}

} // namespace rovenzia
