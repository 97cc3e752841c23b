// The recall grid's header drop-downs, driven by clicks: the tick column's
// entries, filters combined with the sort, the current record and the
// hand-off to the SMS dialog.
#include "RecallFixture.h"

#include "database/Statement.h"
#include "tests/support/HeaderDropDown.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <map>

using namespace testsupport;

namespace {

enum Column { Tick = 0, Plate = 1, Type = 10, InStock = 11 };

class RecallHeaderFilterTest : public RecallTest
{
protected:
    TfrmRichiami &openShown()
    {
        insertFixture();
        TfrmRichiami &w = openWindow();
        showForClicks(w, {1400, 800});
        return w;
    }
    int rowOf(int id)
    {
        for (int row = 0; row < ui->qryStock->recordCount(); ++row)
            if (ui->qryStock->valueAt(row, u"ID_TRENO_GOMMA"_s).toInt() == id)
                return row;
        return -1;
    }
    // A click on a set's row: on its box in "Sel.", or else on its plate.
    void clickSet(int id, int column)
    {
        const int row = rowOf(id);
        ASSERT_GE(row, 0) << "set " << id << " not shown";
        db::DataSetGrid &grid = *ui->AdvgridStock;
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        QPoint at = cell.center();
        if (column == Tick) {
            // On the cell's box, where the style draws it.
            QStyleOptionViewItem option;
            option.initFrom(grid.viewport());
            option.rect = cell;
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
            at = grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &grid).center();
        }
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    }
    static void clickLink(QLabel &link)
    {
        QTest::mouseClick(&link, Qt::LeftButton, {},
                          QPoint(link.fontMetrics().averageCharWidth() * 3, link.height() / 2));
    }
    static std::vector<int> ticked(TfrmRichiami &w)
    {
        std::vector<int> ids(w.tickedSets().cbegin(), w.tickedSets().cend());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

TEST_F(RecallHeaderFilterTest, TheTickColumnShowsTickedOrUntickedRowsAndTicksThemAll)
{
    TfrmRichiami &w = openShown();
    db::DataSetGrid &grid = *ui->AdvgridStock;
    clickSet(1, Tick);
    clickSet(5, Tick);
    ASSERT_EQ(ticked(w), (std::vector<int>{1, 5}));

    clickDropDownButton(grid, Tick);
    EXPECT_EQ(dropDownEntries(grid),
              (QStringList{u"Tutti"_s, u"Selezionato"_s, u"Deselezionato"_s, u"Seleziona/Deseleziona tutti"_s}));
    clickEntry(grid, u"Selezionato"_s);
    EXPECT_EQ(listedIds(*ui->qryStock), (std::vector<int>{1, 5}));
    EXPECT_TRUE(filterHeader(grid)->isFiltered(Tick));

    filterColumn(grid, Tick, u"Deselezionato"_s);
    EXPECT_EQ(listedIds(*ui->qryStock), (std::vector<int>{2, 3, 4, 6, 7}));
    // The last entry ticks every row shown, and clears them once all are ticked.
    filterColumn(grid, Tick, u"Seleziona/Deseleziona tutti"_s);
    EXPECT_EQ(ticked(w), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(tickedInGrid(), (std::vector<int>{2, 3, 4, 6, 7}));
    filterColumn(grid, Tick, u"Seleziona/Deseleziona tutti"_s);
    EXPECT_EQ(ticked(w), (std::vector<int>{1, 5}));
    EXPECT_EQ(listedIds(*ui->qryStock), (std::vector<int>{2, 3, 4, 6, 7})); // the filter stays as it was

    filterColumn(grid, Tick, u"Tutti"_s);
    EXPECT_EQ(listedIds(*ui->qryStock).size(), 7u);
    EXPECT_FALSE(filterHeader(grid)->isFiltered(Tick));
    // A check-box column the user does not tick offers no ticking.
    clickDropDownButton(grid, InStock);
    EXPECT_EQ(dropDownEntries(grid), (QStringList{u"Tutti"_s, u"Selezionato"_s, u"Deselezionato"_s}));
    clickEntry(grid, u"Selezionato"_s);
    EXPECT_EQ(listedIds(*ui->qryStock), (std::vector<int>{1, 3, 4, 6, 7}));
}

// Filters combine; the sort by a header click and the current record hold;
// "Seleziona tutti", "Cancella selezione" and the hand-off to the SMS
// dialog act on the rows shown; "Ricerca" shows every row found again.
TEST_F(RecallHeaderFilterTest, FiltersCombineAndWhatTheWindowDoesActsOnTheRowsShown)
{
    TfrmRichiami &w = openShown();
    db::DataSetGrid &grid = *ui->AdvgridStock;
    clickCaption(grid, Plate);
    clickSet(5, Tick); // the filters below hide it
    clickSet(4, Plate);
    ASSERT_EQ(ui->qryStock->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger(), 4);

    filterColumn(grid, InStock, u"Selezionato"_s);
    filterColumn(grid, Type, u"INV"_s);
    EXPECT_EQ(columnTexts(grid, Plate), (QStringList{u"AA111AA"_s, u"BB222BB"_s, u"CC333CC"_s, u"EE555EE"_s}));
    EXPECT_EQ(ui->qryStock->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(w.findChild<QLineEdit *>(u"detailTARGA"_s)->text(), u"CC333CC"_s);
    clickCaption(grid, Plate); // descending
    EXPECT_EQ(columnTexts(grid, Plate), (QStringList{u"EE555EE"_s, u"CC333CC"_s, u"BB222BB"_s, u"AA111AA"_s}));
    EXPECT_EQ(ui->qryStock->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger(), 4);

    clickLink(*ui->lblSelTutti);
    EXPECT_EQ(ticked(w), (std::vector<int>{1, 3, 4, 5, 6}));
    clickSet(4, Tick); // unticked again
    ASSERT_EQ(ticked(w), (std::vector<int>{1, 3, 5, 6}));

    QStringList recipients;
    ASSERT_TRUE(withModal(
        u"frmInvioSMS"_s, [&] { ui->btnInviaSMS->click(); },
        [&](QDialog &dialog) { recipients = lines(*dialog.findChild<QTableWidget *>(u"listaDestinatari"_s)); }));
    // In the list's order; set 5's customer, hidden, has no number and is not missed.
    EXPECT_EQ(recipients,
              (QStringList{u"GIALLI=0039 347 555"_s, u"BIANCHI=+39 333 444"_s, u"ROSSI SRL Mario=333 111 2222"_s}));
    EXPECT_TRUE(messages().isEmpty());
    clickLink(*ui->lblSelNessuno);
    EXPECT_EQ(ticked(w), std::vector<int>{5});

    ui->btnCerca->click();
    EXPECT_EQ(listedIds(*ui->qryStock).size(), 7u);
    EXPECT_FALSE(filterHeader(grid)->isFiltered(Type));
    EXPECT_FALSE(filterHeader(grid)->isFiltered(InStock));
}

namespace {

// A search typed into the window's boxes and the header filters picked on
// its list, then every listed column's drop-down.
struct ListedCase
{
    const char *name;
    QString companyName, plate, wearFrom, locationFrom, locationTo;
    int contact; // 0 Tutti, 1 Solo Email, 2 Solo cellulare
    std::vector<std::pair<int, QString>> picks;
};

enum ListedColumn {
    Customer = 2,
    Mobile = 3,
    Email = 4,
    Brand = 5,
    Category = 9,
    NewUsed = 13,
    Location = 14,
    FrontLeft = 16
};

} // namespace

// A long list, not fetched whole: each column's drop-down lists from the
// database exactly the texts the column shows on the rows the search and
// the other columns' filters let through, whichever tables they come from.
TEST_F(RecallHeaderFilterTest, ALongListsDropDownsOfferWhatItsColumnsShow)
{
    insertFixture();
    for (const QString &sql : {
             u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('PIR', 'Pirelli l''Alpin % _')"_s,
             u"insert into CATEGORIA (COD_CATEGORIA, DESCRIZIONE) values ('SUV', 'Sport è utilità')"_s,
             u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, NOME, CELLULARE, EMAIL) "
             "values ('00006', 'D''ANGELO % _', 'Nicolò', ' 347 ', 'dangelo@example.it')"_s,
             u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('FF666FF', '00006')"_s,
             u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('GG777GG', '00099')"_s, // no such customer
         })
        testDb.exec(sql);
    // 4,000 sets: plates of a known, a missing and no vehicle, brands and
    // categories with and without a row, blank locations, used sets.
    db::Statement fill(testDb.database());
    fill.prepare(u"execute block as declare i integer = 101; declare d integer; begin "
                 "while (i <= 4100) do begin d = mod(i, 9); "
                 "insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_MARCA, COD_CATEGORIA, FLG_STOCK, "
                 "FLG_MONTATE, UBICAZIONE, BATTI_SX_ANT, BATTI_DX_ANT, BATTI_SX_POST, BATTI_DX_POST, DATA_USATO) "
                 "values (:i, decode(mod(:i, 5), 0, 'AA111AA', 1, 'FF666FF', 2, 'GG777GG', 3, null, 'ZZ000ZZ'), "
                 "iif(mod(:i, 2) = 0, 'INV', 'EST'), decode(mod(:i / 2, 4), 0, 'MICH', 1, 'PIR', 2, null, 'NONE'), "
                 "decode(mod(:i, 3), 0, 'AUTO', 1, 'SUV', null), 'S', 'N', "
                 "iif(mod(:i, 7) = 6, '   ', 'D' || mod(:i, 7)), :d, :d, :d, :d, "
                 "iif(mod(:i, 11) = 0, timestamp '2024-03-01 10:00:00', null)); "
                 "i = i + 1; end end"_s,
                 false); // its own variables
    fill.execute({});
    const ListedCase cases[] = {
        {"every set", {}, {}, {}, {}, {}, 0, {}},
        {"type and brand", {}, {}, {}, {}, {}, 0, {{Type, u"INV"_s}, {Brand, u"Pirelli l'Alpin % _"_s}}},
        {"company name", u"ROSSI"_s, {}, {}, {}, {}, 0, {{Type, u"INV"_s}}},
        {"plate and customer", {}, u"FF"_s, {}, {}, {}, 0, {{Customer, u"D'ANGELO % _ Nicolò"_s}}},
        {"e-mail, depth and category", {}, {}, u"4"_s, {}, {}, 1, {{Category, u"Sport è utilità"_s}}},
        {"location and blank brand", {}, {}, {}, u"D1"_s, u"D4"_s, 0, {{Brand, u"(Vuoti)"_s}}},
    };
    TfrmRichiami &w = openWindow();
    showForClicks(w, {1400, 800});
    db::DataSetGrid &grid = *ui->AdvgridStock;
    for (const ListedCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyClick(&w, Qt::Key_Escape); // empties the boxes
        const std::pair<QLineEdit *, QString> typed[] = {{ui->teRagioneSociale, c.companyName},
                                                         {ui->teTarga, c.plate},
                                                         {ui->teUsuraDa, c.wearFrom},
                                                         {ui->teUbiDa, c.locationFrom},
                                                         {ui->teUbiA, c.locationTo}};
        for (const auto &[box, text] : typed)
            QTest::keyClicks(box, text);
        QTest::mouseClick(ui->cbSoloCellEmailButtons->button(c.contact), Qt::LeftButton);
        QTest::mouseClick(ui->btnCerca, Qt::LeftButton);
        for (const auto &[column, entry] : c.picks)
            filterColumn(grid, column, entry);
        ASSERT_FALSE(ui->qryStock->allFetched());

        const int columns[] = {Plate, Customer, Mobile, Email, Brand, Category, Type, NewUsed, Location, FrontLeft};
        std::map<int, QStringList> listed;
        for (const int column : columns) {
            clickDropDownButton(grid, column);
            QStringList entries = dropDownEntries(grid);
            QTest::keyClick(dropDownSearch(grid), Qt::Key_Escape);
            ASSERT_EQ(entries.value(0), u"Tutti"_s);
            entries.removeFirst();
            entries.sort();
            listed[column] = entries;
        }
        for (const int column : columns) {
            // A filtered column lists what the other filters let through.
            if (std::any_of(c.picks.cbegin(), c.picks.cend(), [&](const auto &pick) { return pick.first == column; }))
                continue;
            QStringList shown;
            for (QString text : columnTexts(grid, column)) {
                while (text.endsWith(u' ')) // blanks at the end do not show
                    text.chop(1);
                const QString entry = text.trimmed().isEmpty() ? u"(Vuoti)"_s : text;
                if (!shown.contains(entry))
                    shown.append(entry);
            }
            shown.sort();
            EXPECT_EQ(listed[column], shown) << "column " << column;
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    }
}

// "Seleziona tutti" on a long list, then a header filter: the list reopens
// holding only its first rows, and "Invia SMS" still lists every ticked set
// it shows, fetching the rest as needed.
TEST_F(RecallHeaderFilterTest, TheHandOffListsEveryTickedRowShownAlsoThoseNotFetched)
{
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MICH', 'Michelin')"_s);
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('PIR', 'Pirelli')"_s);
    // 2,014 sets, each of its own customer with a mobile; 1,001 of them Michelin.
    db::Statement fill(testDb.database());
    fill.prepare(u"execute block as declare i integer = 1; begin "
                 "while (i <= 2014) do begin "
                 "insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, CELLULARE) "
                 "values (lpad(:i, 5, '0'), 'CLIENTE ' || lpad(:i, 4, '0'), '333 ' || lpad(:i, 7, '0')); "
                 "insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('T' || lpad(:i, 6, '0'), lpad(:i, 5, '0')); "
                 "insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_MARCA, FLG_STOCK, FLG_MONTATE) "
                 "values (:i, 'T' || lpad(:i, 6, '0'), 'INV', iif(:i <= 1001, 'MICH', 'PIR'), 'S', 'N'); "
                 "i = i + 1; end end"_s,
                 false); // its own variables
    fill.execute({});
    TfrmRichiami &w = openWindow();
    showForClicks(w, {1400, 800});
    db::DataSetGrid &grid = *ui->AdvgridStock;

    clickLink(*ui->lblSelTutti);
    ASSERT_EQ(w.tickedSets().size(), 2014);
    filterColumn(grid, Brand, u"Michelin"_s);
    ASSERT_FALSE(ui->qryStock->allFetched()); // the reopened list holds its first rows only

    QStringList recipients;
    ASSERT_TRUE(withModal(
        u"frmInvioSMS"_s, [&] { QTest::mouseClick(ui->btnInviaSMS, Qt::LeftButton); },
        [&](QDialog &dialog) { recipients = lines(*dialog.findChild<QTableWidget *>(u"listaDestinatari"_s)); }));
    EXPECT_EQ(recipients.size(), 1001);
    recipients.sort();
    QStringList expected;
    for (int i = 1; i <= 1001; ++i)
        expected << u"CLIENTE %1=333 %2"_s.arg(i, 4, 10, QLatin1Char('0')).arg(i, 7, 10, QLatin1Char('0'));
    EXPECT_EQ(recipients, expected);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();

    // The e-mail hand-off reads the same rows: none of them has an address.
    QTest::mouseClick(ui->btnInvioEmail, Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList{u"Nessun indirizzo email presente."_s});
}
