#pragma once

class QHBoxLayout;
class QWidget;

namespace rovenzia {

// A tyre size as the windows show it: width " / " aspect ratio "R" rim, side
// by side and kept to the left of the row.
QHBoxLayout *tyreSizeRow(QWidget *parent, QWidget *width, QWidget *aspectRatio, QWidget *rim);

} // namespace rovenzia
