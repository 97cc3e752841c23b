#pragma once

#include "database/widgets/EditableGrid.h"
#include "sales/SalesQuery.h"

#include <functional>

namespace db {
class DataSet;
}

namespace sales {

// The lines of a quote as the editor's grid shows them: the dataset's rows
// plus the line being appended, the computed totals and the stock mark, and
// the four editable cells that write into the dataset.
class QuoteLinesModel : public db::EditableRowsModel
{
    Q_OBJECT
public:
    enum Column {
        Code,
        Description,
        Brand,
        Width,
        AspectRatio,
        Rim,
        Category,
        Type,
        Kit,
        Quantity,
        Available,
        ListPrice,
        ListTotal,
        Discount,
        Net,
        Notes,
        ColumnCount
    };
    // `stock` gives the stock of an article key (0 for an article not there).
    QuoteLinesModel(db::DataSet *lines, std::function<int(int articleId)> stock, QObject *parent = nullptr);

    static QString fieldOf(int column);
    // A line's value by field name, stored or computed (CALC_TOTALE_LISTINO,
    // CALC_NETTO_RIGA, CALC_COLOR_DISP); the line being appended included.
    QVariant value(int row, const QString &field) const;
    // A line's amounts; the line being appended included.
    LineValues line(int row) const;
    // The sums over the lines shown, leaving out `exceptRow`.
    QuoteTotals totals(int exceptRow = -1) const;
    // The footer: sums of "Q.tà", "Prezzo list.", "Totale list." and "Netto"
    // over the lines shown; empty for other columns.
    QString footerText(int column) const;
    // The net total of every line but `row`.
    double otherLinesNet(int row) const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void totalsChanged();

protected:
    int storedRows() const override;

private:
    bool writeCell(const QModelIndex &index, const QVariant &value, int role);
    void reset();

    std::function<int(int)> m_stock;
};

class QuoteLinesGrid;

// The fixed row under the grid with the sums, each under its column.
class QuoteLinesFooter : public QWidget
{
    Q_OBJECT
public:
    explicit QuoteLinesFooter(QuoteLinesGrid *grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuoteLinesGrid *m_grid;
};

// The grid of the quote's lines: cells open for editing as the cursor
// reaches them, Enter moves to the next cell, leaving a row posts it.
class QuoteLinesGrid : public db::EditableGrid
{
    Q_OBJECT
public:
    QuoteLinesGrid(db::DataSet *lines, std::function<int(int articleId)> stock, QWidget *parent = nullptr);
    QuoteLinesModel *linesModel() const { return m_model; }
    // The sums row, to be laid out right under the grid.
    QuoteLinesFooter *footer() const { return m_footer; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rowLeft(const QModelIndex &current, const QModelIndex &previous);

    db::DataSet *m_lines;
    QuoteLinesModel *m_model;
    QuoteLinesFooter *m_footer;
    void fitColumns();
    // Widens the columns whose sum no longer fits under them.
    void fitSums();
};

} // namespace sales
