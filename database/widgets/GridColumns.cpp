#include "database/widgets/GridColumns.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace db {

void widenColumnsToContents(QTableView &view, int maxChars)
{
    QHeaderView *header = view.horizontalHeader();
    QAbstractItemView &items = view; // the rows in view give the data's width
    const int most = view.fontMetrics().averageCharWidth() * maxChars;
    int last = header->count() - 1;
    while (last >= 0 && header->isSectionHidden(last))
        --last;
    for (int column = 0; column < header->count(); ++column) {
        const QHeaderView::ResizeMode mode = header->sectionResizeMode(column);
        if (header->isSectionHidden(column) || (column == last && header->stretchLastSection()))
            continue;
        const int need = std::min(most, std::max(header->sectionSizeHint(column), items.sizeHintForColumn(column)));
        if (mode == QHeaderView::Interactive && need > header->sectionSize(column))
            header->resizeSection(column, need);
    }
    // A column that fills the room left keeps doing so while that room is
    // enough; squeezed by the others, it takes its data's width instead.
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column) || header->sectionResizeMode(column) != QHeaderView::Stretch)
            continue;
        int others = 0;
        for (int c = 0; c < header->count(); ++c)
            if (c != column && !header->isSectionHidden(c))
                others += header->sectionSize(c);
        const int need = std::min(most, std::max(header->sectionSizeHint(column), items.sizeHintForColumn(column)));
        if (view.viewport()->width() - others < need) {
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            header->resizeSection(column, need);
        }
    }
}

} // namespace db
