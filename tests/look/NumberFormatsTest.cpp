// Numbers read one way in every window: tread depths with one decimal, prices
// and amounts with two ("€ 1.234,57" in lists, "1.234,57" in a box to type
// in), where a list does not give a format of its own.
#include "tests/look/LookFixture.h"
#include "tests/support/WindowParts.h"

#include "sales/QuoteLinesGrid.h"

#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QTableView>

namespace looktest {
namespace {

// The text a box shows, found by its name (inside the named group box, when
// the window has two of that name).
QString boxText(const QWidget &window, const QString &name, const QString &within = QString())
{
    const QWidget *scope = within.isEmpty() ? &window : window.findChild<QWidget *>(within);
    if (!scope)
        return u"<no "_s + within + u'>';
    if (auto *edit = scope->findChild<QLineEdit *>(name))
        return edit->text();
    if (auto *spin = scope->findChild<QAbstractSpinBox *>(name))
        return spin->text();
    return u"<no "_s + name + u'>';
}

int columnTitled(const QAbstractItemModel &model, const QString &title)
{
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

// The cell of a list under the column titled `title`, on the row whose
// `keyTitle` cell shows `key`.
QModelIndex cellOf(QTableView &view, const QString &keyTitle, const QString &key, const QString &title)
{
    QAbstractItemModel &model = *view.model();
    while (model.canFetchMore({}))
        model.fetchMore({});
    const int keyColumn = columnTitled(model, keyTitle);
    const int column = columnTitled(model, title);
    for (int row = 0; row < model.rowCount() && keyColumn >= 0 && column >= 0; ++row)
        if (model.index(row, keyColumn).data().toString() == key)
            return model.index(row, column);
    return {};
}

QString cellText(const QWidget &window, const QString &list, const QString &keyTitle, const QString &key,
                 const QString &title)
{
    auto *view = window.findChild<QTableView *>(list);
    if (!view)
        return u"<no "_s + list + u'>';
    const QModelIndex cell = cellOf(*view, keyTitle, key, title);
    return cell.isValid() ? cell.data().toString() : u"<no cell>"_s;
}

struct Case
{
    QString window; // as everyWindow() names it
    QString what;
    std::function<QString(QWidget &)> shown;
    QString expected;
};

TEST_F(LookTest, DepthsPricesAndAmountsReadOneWayInEveryWindow)
{
    const auto box = [](const QString &name, const QString &within = QString()) {
        return [=](QWidget &w) { return boxText(w, name, within); };
    };
    const auto cell = [](const QString &list, const QString &key, const QString &title,
                         const QString &keyTitle = u"Codice"_s) {
        return [=](QWidget &w) { return cellText(w, list, keyTitle, key, title); };
    };
    const auto quoteFooter = [](QWidget &w) {
        auto *grid = w.findChild<sales::QuoteLinesGrid *>(u"gridRighePrev"_s);
        return grid ? grid->linesModel()->footerText(sales::QuoteLinesModel::Net) : u"<no grid>"_s;
    };
    // The sets of FG482KL: mounted 6.5 6.5 5.5 2.5, stored 7.5 7.5 4.0 3.5;
    // the articles cost 142.5, 98.9 and 34; each quote line is 4 pieces at 12.5% off.
    const QList<Case> cases{
        {u"veicoli cliente"_s, u"mounted depth"_s, box(u"battAntSXMontate"_s, u"gbGommeMontate"_s), u"6,5"_s},
        {u"veicoli cliente"_s, u"stored whole depth"_s, box(u"battPostSXStock"_s, u"gbGommeStock"_s), u"4,0"_s},
        {u"cambio gomme"_s, u"mounted depth"_s, box(u"battAntSXMontate"_s), u"6,5"_s},
        {u"cambio gomme"_s, u"stored whole depth"_s, box(u"battPostSXStock"_s), u"4,0"_s},
        {u"treno gomme"_s, u"depth box"_s, box(u"battAntSX"_s), u"7,5"_s},
        {u"treno gomme"_s, u"whole depth box"_s, box(u"battPostSX"_s), u"4,0"_s},
        {u"magazzino"_s, u"list price"_s, cell(u"DBAdvGrid1"_s, u"P2254517WPZERO"_s, u"Prezzo list."_s), u"€ 142,50"_s},
        {u"magazzino"_s, u"whole list price"_s, cell(u"DBAdvGrid1"_s, u"KITBULLONI"_s, u"Prezzo list."_s),
         u"€ 34,00"_s},
        {u"scelta articolo preventivo"_s, u"list price"_s,
         cell(u"gridMagazzino"_s, u"M2055516ALPIN6"_s, u"Prezzo list."_s), u"€ 98,90"_s},
        {u"articolo"_s, u"price box"_s, box(u"tePrezzoListino"_s), u"98,90"_s},
        {u"dettaglio preventivo"_s, u"line price"_s, cell(u"gridRighePrev"_s, u"P2254517WPZERO"_s, u"Prezzo list."_s),
         u"€ 142,50"_s},
        {u"dettaglio preventivo"_s, u"line list total"_s,
         cell(u"gridRighePrev"_s, u"P2254517WPZERO"_s, u"Totale list."_s), u"€ 570,00"_s},
        {u"dettaglio preventivo"_s, u"line net"_s, cell(u"gridRighePrev"_s, u"M2055516ALPIN6"_s, u"Netto"_s),
         u"€ 346,15"_s},
        {u"dettaglio preventivo"_s, u"line discount"_s, cell(u"gridRighePrev"_s, u"M2055516ALPIN6"_s, u"Sconto"_s),
         u"12,50"_s},
        {u"dettaglio preventivo"_s, u"net total"_s, quoteFooter, u"€ 963,90"_s},
    };
    QMap<QString, QWidget *> opened;
    for (const Window &window : everyWindow())
        for (const Case &c : cases)
            if (c.window == window.name && !opened.contains(c.window)) {
                opened.insert(c.window, window.open());
                showAsOpened(*opened.value(c.window));
            }
    for (const Case &c : cases) {
        QWidget *w = opened.value(c.window);
        ASSERT_NE(w, nullptr) << c.window.toStdString();
        EXPECT_EQ(c.shown(*w), c.expected) << (c.window + u": "_s + c.what).toStdString();
    }
}

// The recall list keeps its own two decimals; the detail panel under it shows
// the row the user clicks as every other window shows a depth.
TEST_F(LookTest, RecallDetailShowsTheClickedRowsDepthWithOneDecimal)
{
    TfrmRichiami recalls(context());
    showAsOpened(recalls);
    db::DataSetGrid &grid = *testsupport::part<db::DataSetGrid>(recalls, u"AdvgridStock"_s);
    const QModelIndex depth = cellOf(grid, u"Targa"_s, u"DR551XA"_s, u"Sx Post"_s);
    ASSERT_TRUE(depth.isValid());
    EXPECT_EQ(depth.data().toString(), u"2,00"_s);
    grid.scrollTo(depth);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(depth).center());
    EXPECT_EQ(boxText(recalls, u"detailTARGA"_s), u"DR551XA"_s);
    EXPECT_EQ(boxText(recalls, u"detailBATTI_SX_POST"_s), u"2,0"_s);
}

} // namespace
} // namespace looktest
