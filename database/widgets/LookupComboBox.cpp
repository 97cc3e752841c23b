#include "database/widgets/LookupComboBox.h"

#include "database/DataSet.h"
#include "database/widgets/DataSetModel.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

namespace {
constexpr int KeyRole = Qt::UserRole + 1;

// The list drops down under the box with its title row on top, rather than
// being laid over the box around the chosen row: a long list laid that way
// leaves blank space above its titles.
class DropDownStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

LookupComboBox::LookupComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_items(new QStandardItemModel(this))
    , m_view(new QTableView(this))
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToContents); // room for the longest entry
    setModel(m_items);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setShowGrid(false);
    setView(m_view);
    auto *style = new DropDownStyle;
    style->setParent(this);
    setStyle(style);
    setCurrentIndex(-1);
}

void LookupComboBox::setLookup(db::DataSet *lookup, const QString &keyField, const QList<ListColumn> &columns,
                               const QSize &dropDownSize)
{
    m_lookup = lookup;
    m_keyField = keyField;
    m_columns = columns;
    m_dropDownSize = dropDownSize;
    reload();
}

QString LookupComboBox::key() const
{
    const int row = currentIndex();
    if (row < 0)
        return QString();
    return m_items->item(row, 0)->data(KeyRole).toString();
}

bool LookupComboBox::setKey(const QString &key)
{
    for (int row = 0; row < m_items->rowCount(); ++row)
        if (m_items->item(row, 0)->data(KeyRole).toString() == key) {
            setCurrentIndex(row);
            return true;
        }
    setCurrentIndex(-1);
    return false;
}

void LookupComboBox::clearChoice()
{
    setCurrentIndex(-1);
}

void LookupComboBox::reload()
{
    const QString chosen = key();
    const QSignalBlocker blocker(this);
    m_items->clear();
    m_items->setColumnCount(static_cast<int>(m_columns.size()));
    for (int c = 0; c < m_columns.size(); ++c)
        m_items->setHeaderData(c, Qt::Horizontal, m_columns[c].title);
    if (m_lookup && m_lookup->isActive()) {
        // Reads the rows without moving the lookup's current record, which
        // other windows' controls follow.
        m_lookup->fetchAll();
        const int keyIndex = m_lookup->fieldIndex(m_keyField);
        QList<int> indexes;
        for (const ListColumn &column : m_columns)
            indexes << m_lookup->fieldIndex(column.field);
        for (int row = 0; row < m_lookup->recordCount(); ++row) {
            QList<QStandardItem *> items;
            for (int c = 0; c < m_columns.size(); ++c) {
                const QVariant value = indexes[c] >= 0 ? m_lookup->valueAt(row, indexes[c]) : QVariant();
                auto *item = new QStandardItem(db::DataSetModel::displayText(value));
                item->setEditable(false);
                items << item;
            }
            if (items.isEmpty())
                continue;
            items.first()->setData(keyIndex >= 0 ? m_lookup->valueAt(row, keyIndex).toString() : QString(), KeyRole);
            m_items->appendRow(items);
        }
    }
    for (int c = 0; c < m_columns.size(); ++c)
        m_view->setColumnWidth(c, m_columns[c].width);
    if (!m_columns.isEmpty())
        m_view->horizontalHeader()->setStretchLastSection(true);
    setModelColumn(0);
    if (chosen.isEmpty() || !setKey(chosen))
        setCurrentIndex(-1);
}

void LookupComboBox::showPopup()
{
    // Lookup tables are edited in the configuration window: list them as they are now.
    reload();
    // Each column as wide as its title and entries; the list as wide as its
    // columns and as tall as the lookup asks.
    int width = 2 * m_view->frameWidth() + m_view->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_columns.size(); ++c) {
        const int need = std::max(m_view->horizontalHeader()->sectionSizeHint(c),
                                  static_cast<QAbstractItemView *>(m_view)->sizeHintForColumn(c));
        m_view->setColumnWidth(c, std::max(m_columns[c].width, need));
        width += m_view->columnWidth(c);
    }
    m_view->setMinimumWidth(std::max(m_dropDownSize.isValid() ? m_dropDownSize.width() : 0, width));
    if (m_dropDownSize.isValid()) {
        const int rows = (m_dropDownSize.height() - m_view->horizontalHeader()->sizeHint().height())
                         / std::max(1, m_view->verticalHeader()->defaultSectionSize());
        setMaxVisibleItems(std::max(1, rows));
    }
    QComboBox::showPopup();
}

#include "moc_LookupComboBox.cpp"
