// The recall grid's header drop-downs, driven by clicks: the tick column's
// entries, filters combined with the sort, the current record and the
// hand-off to the SMS dialog.
#include "RecallFixture.h"

#include "tests/support/HeaderDropDown.h"

#include <QPushButton>
#include <QStyleOptionViewItem>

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
