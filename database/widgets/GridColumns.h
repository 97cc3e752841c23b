#pragma once

class QTableView;

namespace db {

// One rule for the columns of every list: each column needs the width of its
// caption and of the data in view (at most `maxChars` average characters);
// the column a window names takes the width the others leave. Short of room,
// the widest text columns narrow to a common width, down to a few characters,
// so that every column stays in view without scrolling sideways: their texts
// end in "…" and show whole as the cell's tip. Still short of room, the
// captions are cut the same way, whole as the header's tip. Only when even
// that does not fit does the list scroll.

// Names the column that takes the spare width; it follows every change of
// the list's width from then on.
void setSpareWidthColumn(QTableView &view, int column);

// Fits the columns to their captions and to the rows in view now. The first
// fit with rows sets what each column needs; later ones only raise the need
// of a column whose data grew, so that nothing shrinks under the user's eyes.
// Hidden columns, and a last column that stretches, keep their width.
void widenColumnsToContents(QTableView &view, int maxChars = 40);

// Raises what a column needs to `width` (a sum shown under it, say).
void widenColumnTo(QTableView &view, int column, int width);

} // namespace db
