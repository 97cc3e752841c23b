/*
 * Paints the tyre-set windows' pictures with QPainter onto transparent, antialiased pixmaps. tyre
 * and carTop scale to the caller's size, while printMark always draws at 16 x 16 and switches
 * between its two marks on its argument.
 */
#include "customers/TyrePictures.h"

#include <QPainter>
#include <QPainterPath>

namespace tyre_pictures {

QPixmap tyre(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is inset by 1 px on each side so the 1 px pen stays inside the pixmap.
    const QRectF r(1, 1, size.width() - 2, size.height() - 2);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(QColor(45, 45, 45));
    p.drawRoundedRect(r, 6, 6);
    p.setPen(QPen(QColor(110, 110, 110), 2));
    // One groove every 8 px, from y = 8 while y is below height − 6. At the default height of 64
    // that gives seven grooves, from 8 to 56. Each groove is two strokes that drop 3 px toward the
    // centre, forming a downward V.
    for (int y = 8; y < size.height() - 6; y += 8) {
        p.drawLine(QPointF(r.left() + 4, y), QPointF(r.center().x() - 2, y + 3));
        p.drawLine(QPointF(r.center().x() + 2, y + 3), QPointF(r.right() - 4, y));
    }
    return pm;
}

QPixmap carTop(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    QPainterPath body;
    // The body is 76% of the width and 96% of the height, with a corner radius of 30% of the
    // width. At the default 110 x 200 it is 83.6 px wide, with corners of 33 px.
    body.addRoundedRect(QRectF(w * 0.12, h * 0.02, w * 0.76, h * 0.96), w * 0.3, w * 0.3);
    p.setPen(QPen(QColor(30, 60, 110), 2));
    p.setBrush(QColor(90, 140, 210));
    p.drawPath(body);
    // Windscreen, roof and rear window.
    p.setBrush(QColor(200, 225, 245));
    p.drawRoundedRect(QRectF(w * 0.22, h * 0.24, w * 0.56, h * 0.14), 6, 6);
    p.setBrush(QColor(70, 120, 190));
    p.drawRect(QRectF(w * 0.24, h * 0.40, w * 0.52, h * 0.30));
    p.setBrush(QColor(200, 225, 245));
    p.drawRoundedRect(QRectF(w * 0.24, h * 0.72, w * 0.52, h * 0.10), 6, 6);
    // Headlights.
    p.setBrush(QColor(255, 240, 150));
    // The headlights sit within the top 8% of the height, since the front is drawn at the top.
    p.drawEllipse(QRectF(w * 0.20, h * 0.04, w * 0.14, h * 0.04));
    p.drawEllipse(QRectF(w * 0.66, h * 0.04, w * 0.14, h * 0.04));
    return pm;
}

QPixmap printMark(bool print)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (print) {
        p.setPen(QPen(QColor(0, 110, 0), 1));
        p.setBrush(QColor(40, 170, 40));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2, 2);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The three points trace the tick from lower left, down to the bottom, then up to the top
        // right.
        p.drawPolyline(QList<QPointF>{{3.5, 8.5}, {6.5, 11.5}, {12.5, 4.5}});
    } else {
        p.setPen(QPen(QColor(140, 0, 0), 1));
        p.setBrush(QColor(215, 30, 30));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        // The two diagonals cross at the centre, 5 to 11 on both axes.
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    return pm;
}

} // namespace tyre_pictures
