#pragma once

#include <QRectF>

class QPainter;

namespace rovenzia {

// The planner's item pictures, 0 to 5, drawn as vectors so that the printed
// page is as sharp as the screen: a tyre, a clock, a tick, a warning sign, a
// car and a star.
void drawPlannerImage(QPainter &painter, const QRectF &box, int index);

} // namespace rovenzia
