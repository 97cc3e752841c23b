#include "StockFixture.h"

#include "customers/DettaglioTrenoGommeU.h"
#include "database/widgets/DataSetGrid.h"
#include "tests/support/WindowParts.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <functional>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using rovenzia::Dialogs;
using testsupport::part;

namespace {
// Compared with EXPECT_EQ, so it must match the window's wording character for character.
const QString kQuestion = u"Si vuole eliminare il treno gomme selezionato (inclusi eventuali movimenti)?"_s;
}

TEST_F(StockTest, DeleteAsksAndRemovesTheSetWithItsMovements)
{
    insertFixture();
    // A movement for set 2 makes it visible whether the delete also removes movements.
    testDb.exec(
        u"insert into CAMBIO_GOMME (ID_TRENO_GOMMA, TARGA, DATA_MONTAGGIO) values (2, 'AB123CD', '2024-4-1')"_s);
    TfrmRicercaStock &w = openWindow();
    ASSERT_TRUE(w.qryStock->locate(u"ID_TRENO_GOMMA"_s, 2));
    const int row = w.qryStock->recNo();

    // With No queued, the question is shown once and nothing is deleted.
    Dialogs::queueAnswer(QMessageBox::No);
    w.btnElimina->click();
    ASSERT_EQ(Dialogs::shownMessages().size(), 1);
    EXPECT_EQ(Dialogs::shownMessages()[0].text, kQuestion);
    EXPECT_EQ(Dialogs::shownMessages()[0].caption, u"Rovenzia"_s);
    EXPECT_EQ(testDb.value(u"select count(*) from GOMME where ID_TRENO_GOMMA = 2"_s).toInt(), 1);

    Dialogs::queueAnswer(QMessageBox::Yes);
    w.btnElimina->click();
    EXPECT_EQ(testDb.value(u"select count(*) from GOMME where ID_TRENO_GOMMA = 2"_s).toInt(), 0);
    EXPECT_EQ(testDb.value(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = 2"_s).toInt(), 0);
    // The fixture holds eight sets, so one deleted leaves seven.
    EXPECT_EQ(testDb.value(u"select count(*) from GOMME"_s).toInt(), 7);
    // The list is reread and stays at the same position.
    EXPECT_EQ(listedIds(*w.qryStock), (std::vector<int>{1, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(w.qryStock->recNo(), row);
    // Another connection sees the delete: nothing is left pending.
    auto other = testDb.secondConnection();
    EXPECT_EQ(other->selectValue(u"select count(*) from GOMME"_s).toInt(), 7);
}

TEST_F(StockTest, EditRefreshesOnlyAfterOkAndNewAlwaysRefreshes)
{
    insertFixture();
    TfrmRicercaStock &w = openWindow();
    std::vector<int> opened;
    bool answerOk = false;
    // The editor stand-in changes the set in the database, as a save would.
    w.setTyreSetEditor([&](QWidget *, int id) {
        opened.push_back(id);
        testDb.exec(u"update GOMME set UBICAZIONE = 'Z99' where ID_TRENO_GOMMA = 3"_s);
        if (id < 0)
            testDb.exec(u"insert into GOMME (ID_TRENO_GOMMA, COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, "
                        "FLG_STOCK, FLG_MONTATE) values (9, 'EST', 'L205', 'A55', 'R16', 'S', 'N')"_s);
        return answerOk;
    });
    ASSERT_TRUE(w.qryStock->locate(u"ID_TRENO_GOMMA"_s, 3));
    const int row = w.qryStock->recNo();
    auto location = [&w] { return w.qryStock->fieldByName(u"UBICAZIONE"_s).asString(); };

    w.btnModifica->click(); // closed without OK: list untouched
    EXPECT_EQ(opened, std::vector<int>{3});
    // B12 is set 3's fixture location. It still shows although the database holds Z99, because the
    // editor returned false and nothing was reread.
    EXPECT_EQ(location(), u"B12"_s);

    answerOk = true;
    // The signal is emitted directly rather than by mouse, because this window is never shown.
    emit w.AdvgridStock->doubleClicked(w.AdvgridStock->model()->index(row, 0));
    EXPECT_EQ(opened, (std::vector<int>{3, 3}));
    EXPECT_EQ(w.qryStock->recNo(), row);
    EXPECT_EQ(location(), u"Z99"_s);

    answerOk = false;
    w.btnNuovo->click(); // a new free stock set; reread whatever the outcome
    EXPECT_EQ(opened.back(), -1);
    EXPECT_EQ(listedIds(*w.qryStock).size(), 9u);
}

// Without insertFixture the list is empty. The queued Yes would be used up if delete asked, so the
// empty message list shows that no question was shown.
TEST_F(StockTest, EmptyListOpensAndDeletesNothing)
{
    TfrmRicercaStock &w = openWindow();
    w.show();
    bool called = false;
    w.setTyreSetEditor([&](QWidget *, int) { return called = true; });
    Dialogs::queueAnswer(QMessageBox::Yes);
    QTest::mouseClick(w.btnElimina, Qt::LeftButton);
    QTest::mouseClick(w.btnModifica, Qt::LeftButton);
    EXPECT_FALSE(called);
    EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

namespace {

// Runs `act` on the tyre-set editor as soon as it is shown modally; gives up
// after five seconds.
void whenEditorShown(std::function<void(TfrmDettaglioTrenoGomme &)> act)
{
    // The timer has no parent and deletes itself through deleteLater on either exit. It fires
    // inside the editor's nested event loop while the click is blocked.
    auto *timer = new QTimer;
    // The lambda is not mutable, so a plain captured int could not be incremented; a shared
    // counter can.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act] {
        if (auto *editor = qobject_cast<TfrmDettaglioTrenoGomme *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*editor);
        } else if (++*tries > 250) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the tyre-set editor was not shown";
        }
    });
    timer->start(20);
}

} // namespace

TEST_F(StockTest, TheRealEditorOpensTheCurrentSetAndANewFreeSet)
{
    insertFixture();
    TfrmRicercaStock &w = openWindow();
    ASSERT_TRUE(w.qryStock->locate(u"ID_TRENO_GOMMA"_s, 3));
    int opened = 0;
    whenEditorShown([&](TfrmDettaglioTrenoGomme &editor) {
        opened = editor.IdTreno();
        part<QPushButton>(editor, u"btnOk"_s)->click();
    });
    w.btnModifica->click();
    EXPECT_EQ(opened, 3);

    whenEditorShown([&](TfrmDettaglioTrenoGomme &editor) {
        opened = editor.IdTreno();
        part<QPushButton>(editor, u"btnAnnulla"_s)->click();
    });
    w.btnNuovo->click();
    EXPECT_EQ(opened, -1);
    // Cancelling a new set saves nothing, so the reread list still holds the eight fixture sets.
    EXPECT_EQ(listedIds(*w.qryStock).size(), 8u);
}

namespace {

// The keys of the sets in the order the grid shows them.
QList<int> shownIds(db::DataSetGrid &grid)
{
    QAbstractItemModel *model = grid.model();
    // Rows may be fetched lazily, so everything is fetched before the rows are counted.
    while (model->canFetchMore({}))
        model->fetchMore({});
    QList<int> ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << grid.dataSet()->valueAt(row, u"ID_TRENO_GOMMA"_s).toInt();
    return ids;
}

int currentId(TfrmRicercaStock &w)
{
    return w.qryStock->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger();
}

} // namespace

TEST_F(StockTest, DeleteAndEditKeepTheOrderShownAndComeBackToTheSameSet)
{
    insertFixture();
    TfrmRicercaStock &w = openWindow();
    w.show();
    // The header and row rectangles used for the clicks are only valid once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    db::DataSetGrid &grid = *w.AdvgridStock;
    QHeaderView *header = grid.horizontalHeader();
    const int location = grid.dataModel()->columnOf(u"UBICAZIONE"_s);
    // A click 4 pixels inside the location column's header section sorts by that column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(location) + 4, header->height() / 2));
    const QList<int> sorted = shownIds(grid);
    // Three sets without a location first, then A05, B10, b11, B12, D'1.
    ASSERT_EQ(sorted.mid(3), (QList<int>{4, 2, 5, 3, 7}));

    // A set in the middle, deleted: the order stays, the cursor goes to the next set shown.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(sorted.indexOf(5), 0)).center());
    ASSERT_EQ(currentId(w), 5);
    Dialogs::queueAnswer(QMessageBox::Yes);
    QTest::mouseClick(w.btnElimina, Qt::LeftButton);
    QList<int> expected = sorted;
    expected.removeOne(5);
    EXPECT_EQ(shownIds(grid), expected);
    // Worked: in the order 4, 2, 5, 3, 7, deleting 5 leaves 3 as the next set shown.
    EXPECT_EQ(currentId(w), 3);
    EXPECT_EQ(grid.currentIndex().row(), expected.indexOf(3));
    EXPECT_EQ(header->sortIndicatorSection(), location);

    // A stored set edited with OK to a location that sorts first: the list
    // keeps its order and the cursor follows the set.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(expected.indexOf(2), 0)).center());
    ASSERT_EQ(currentId(w), 2);
    int opened = 0;
    whenEditorShown([&](TfrmDettaglioTrenoGomme &editor) {
        opened = editor.IdTreno();
        part<QLineEdit>(editor, u"teUbicazione"_s)->selectAll();
        QTest::keyClicks(part<QLineEdit>(editor, u"teUbicazione"_s), u"A00"_s);
        QTest::mouseClick(part<QPushButton>(editor, u"btnOk"_s), Qt::LeftButton);
    });
    QTest::mouseClick(w.btnModifica, Qt::LeftButton);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(testDb.value(u"select UBICAZIONE from GOMME where ID_TRENO_GOMMA = 2"_s).toString(), u"A00"_s);
    // A00 sorts before A05. After the three sets without a location the order becomes 2, 4, 3, 7,
    // so set 2 sits at row 3.
    EXPECT_EQ(shownIds(grid).mid(3), (QList<int>{2, 4, 3, 7}));
    EXPECT_EQ(currentId(w), 2);
    EXPECT_EQ(grid.currentIndex().row(), 3);
}
