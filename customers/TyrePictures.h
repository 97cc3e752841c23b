#pragma once

#include <QPixmap>

// The pictures of the tyre-set windows, drawn rather than shipped as files.
namespace tyre_pictures {

// One tyre seen from above: a dark block with tread grooves.
QPixmap tyre(const QSize &size = QSize(34, 64));
// A car seen from above, front at the top.
QPixmap carTop(const QSize &size = QSize(110, 200));
// 16 x 16: a green box with a tick (true) or a red circle with a white cross.
QPixmap printMark(bool print);

} // namespace tyre_pictures
