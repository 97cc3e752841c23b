#include "database/widgets/GridColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace db {
namespace {

const char *const spareColumnProperty = "spareWidthColumn"; // column + 1; 0 for none
const char *const spareNeedProperty = "spareWidthNeed";
const char *const fittedProperty = "columnsFitted";

int spareColumn(const QHeaderView &header)
{
    return header.property(spareColumnProperty).toInt() - 1;
}

int columnNeed(QTableView &view, int column, int maxChars)
{
    QAbstractItemView &items = view; // the rows in view give the data's width
    const int most = view.fontMetrics().averageCharWidth() * maxChars;
    const QHeaderView *header = view.horizontalHeader();
    const QString title = view.model() ? view.model()->headerData(column, Qt::Horizontal).toString() : QString();
    // The caption with air on both sides, also where the header's margins are thin.
    const int caption = std::max(header->sectionSizeHint(column), header->fontMetrics().horizontalAdvance(title) + 16);
    return std::max(caption, std::min(most, items.sizeHintForColumn(column)));
}

void giveSpareWidth(QTableView &view)
{
    QHeaderView *header = view.horizontalHeader();
    const int spare = spareColumn(*header);
    if (spare < 0 || spare >= header->count() || header->isSectionHidden(spare))
        return;
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != spare && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    // Short of room, the named column gives up its data's width (down to its
    // caption) so that the other columns stay in view; when they cannot all
    // be in view anyway, it keeps its data's width.
    const int caption = header->sectionSizeHint(spare);
    const int room = view.viewport()->width() - others;
    const int width = room >= caption ? room : std::max(caption, header->property(spareNeedProperty).toInt());
    if (width != header->sectionSize(spare))
        header->resizeSection(spare, width);
}

// Gives the spare column the room again whenever the list's width changes.
class SpareWidth : public QObject
{
public:
    explicit SpareWidth(QTableView &view)
        : QObject(&view)
        , m_view(view)
    {
        view.viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            giveSpareWidth(m_view);
        return false;
    }

private:
    QTableView &m_view;
};

} // namespace

void setSpareWidthColumn(QTableView &view, int column)
{
    QHeaderView *header = view.horizontalHeader();
    if (spareColumn(*header) < 0)
        new SpareWidth(view);
    header->setProperty(spareColumnProperty, column + 1);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    giveSpareWidth(view);
}

void widenColumnsToContents(QTableView &view, int maxChars)
{
    QHeaderView *header = view.horizontalHeader();
    const bool first = !header->property(fittedProperty).toBool();
    header->setProperty(fittedProperty, true);
    const int spare = spareColumn(*header);
    int last = header->count() - 1;
    while (last >= 0 && header->isSectionHidden(last))
        --last;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column) || (column == last && header->stretchLastSection())
            || header->sectionResizeMode(column) != QHeaderView::Interactive)
            continue;
        const int need = columnNeed(view, column, maxChars);
        if (column == spare)
            header->setProperty(spareNeedProperty, std::max(need, header->property(spareNeedProperty).toInt()));
        else if (first ? need != header->sectionSize(column) : need > header->sectionSize(column))
            header->resizeSection(column, need);
    }
    giveSpareWidth(view);
}

} // namespace db
