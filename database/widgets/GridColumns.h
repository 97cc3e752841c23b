#pragma once

class QTableView;

namespace db {

// Widens each column of a list to its caption and to the data it shows now,
// never past `maxChars` average characters; a column that is wider already or
// hidden keeps its width, and a stretched one keeps stretching unless the
// room left to it is too small for its data.
void widenColumnsToContents(QTableView &view, int maxChars = 40);

} // namespace db
