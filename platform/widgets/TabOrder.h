#pragma once

class QWidget;

namespace rovenzia {

// Tab goes through a window's controls group by group, as a form is read:
// the controls a layout places in its order (a box item after item, a form
// or grid row after row, label and field beside each other, the buttons set
// straight into a grid after its fields), a panel, group box or tab page
// whole where it stands, the pages of a tab widget in the order of their
// tabs; controls no layout places in rows top to bottom, left to right.
// Read-only lines are passed over. The order is set each time the window or
// one of its pages is shown, so a window calls this once, after building its
// controls.
void keepVisualTabOrder(QWidget *window);

} // namespace rovenzia
