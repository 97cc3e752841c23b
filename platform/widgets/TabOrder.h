#pragma once

class QWidget;

namespace rovenzia {

// Tab goes through a window's controls in the order they are read: rows top
// to bottom, left to right within a row. A panel, group box or tab page is
// gone through whole where it stands, the pages of a tab widget in the order
// of their tabs. The order is set from the laid-out positions each time the
// window or one of its pages is shown, so a window calls this once, after
// building its controls.
void keepVisualTabOrder(QWidget *window);

} // namespace rovenzia
