#pragma once

class QTableView;

namespace db {

// One rule for the columns of every list: the column a window names takes the
// width the others leave, the others fit their caption and the data in view,
// at most `maxChars` average characters wide. Short of room the named column
// narrows down to its caption so that the others stay in view; when they do
// not fit even so, it keeps the width of its data and the list scrolls.

// Names the column that takes the spare width; it follows every change of
// the list's width from then on.
void setSpareWidthColumn(QTableView &view, int column);

// Fits the columns to their captions and to the rows in view now. The first
// fit with rows sets each column to what it needs; later ones only widen a
// column whose data grew, so that nothing shrinks under the user's eyes.
// Hidden columns, and a last column that stretches, keep their width.
void widenColumnsToContents(QTableView &view, int maxChars = 40);

} // namespace db
