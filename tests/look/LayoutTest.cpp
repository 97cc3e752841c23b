// How single windows lay out on realistic data: the change-over shows every
// tab and column at its fixed size, lists size their columns to their first
// rows and keep them, boxes of one kind share one width and one right edge,
// the configuration window opens at its own size.
#include "tests/look/LookFixture.h"
#include "tests/support/WindowParts.h"

#include "database/widgets/DataSetGrid.h"
#include "tests/support/WindowParts.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

using testsupport::part;

namespace looktest {
namespace {

// Returns the x of the widget's right edge in its top-level window's coordinates, so boxes under
// different parents can be compared.
int rightEdge(const QWidget *w)
{
    return w->mapTo(w->window(), QPoint(w->width(), 0)).x();
}

TEST_F(LookTest, ChangeOverShowsEveryTabAndCompatibleColumnAtItsSize)
{
    TfrmCambioGomme w(context());
    w.ImpostaTarga(u"FG482KL"_s);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The change-over window must open at exactly this size; the tab and column checks that follow
    // are made at it.
    EXPECT_EQ(w.size(), QSize(964, 568));
    QTabBar *tabs = part<QTabWidget>(w, u"pcCambioGomme"_s)->tabBar();
    // A tab bar whose size hint is wider than the bar itself would have to show scroll arrows.
    EXPECT_LE(tabs->sizeHint().width(), tabs->width()) << "the tabs need scroll arrows";
    // The compatible-tyres page is made current and events are processed before the header is
    // read, so its grid has been laid out.
    part<QTabWidget>(w, u"pcCambioGomme"_s)->setCurrentWidget(part<QWidget>(w, u"tsGommeCompatibili"_s));
    QCoreApplication::processEvents();
    const QHeaderView *header = part<db::DataSetGrid>(w, u"DBAdvGrid1"_s)->horizontalHeader();
    EXPECT_LE(header->length(), part<db::DataSetGrid>(w, u"DBAdvGrid1"_s)->viewport()->width())
        << "\"Nuovo / Usato\" out of view";
}

TEST_F(LookTest, ListColumnsTakeTheWidthOfTheirFirstRowsAndKeepIt)
{
    TfrmVeicoliCliente w(context());
    w.CaricaVeicoli(u"00001"_s);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QHeaderView *header = part<db::DataSetGrid>(w, u"gridVeicoliCliente"_s)->horizontalHeader();
    // Section 2 of the vehicles list, whose longest value in customer 00001's rows is the text
    // measured below.
    const int model = 2;
    const int longest = part<db::DataSetGrid>(w, u"gridVeicoliCliente"_s)
                            ->fontMetrics()
                            .horizontalAdvance(u"SPRINTER 316 CDI FURGONE TETTO ALTO"_s);
    // The longest value is measured in the grid's font with no margin, and the test waits until
    // the column is at least that wide.
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->sectionSize(model) >= longest; }))
        << header->sectionSize(model) << " < " << longest;
    const int shown = header->sectionSize(model);
    w.CaricaVeicoli(u"00002"_s); // another customer's list moves nothing
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Waits until there are rows and the data set is on customer 00002, so the width is read
        // only after the other list has loaded.
        return part<db::DataSetGrid>(w, u"gridVeicoliCliente"_s)->model()->rowCount() > 0
               && part<db::DataSet>(w, u"dtVeicoli"_s)->fieldByName(u"CODICE_CLIENTE"_s).asString() == u"00002"_s;
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(model), shown);

    // A stretched column squeezed by the others narrows with the other text
    // columns (its texts end in "…"), never below its caption.
    TfrmRicercaMagazzino warehouse(context());
    showAsOpened(warehouse);
    const auto *list = testsupport::part<db::DataSetGrid>(warehouse, u"DBAdvGrid1"_s);
    // Section 8 is the warehouse list's spare column. Even when squeezed, it must stay at or above
    // its header's size hint.
    EXPECT_GE(list->horizontalHeader()->sectionSize(8), list->horizontalHeader()->sectionSizeHint(8));
}

TEST_F(LookTest, LocationBoxesShareOneWidthAndTheCustomerDetailOneRightEdge)
{
    TfrmRicercaStock stock(context());
    showAsOpened(stock);
    EXPECT_EQ(testsupport::part<QLineEdit>(stock, u"teUbiDa"_s)->width(),
              testsupport::part<QLineEdit>(stock, u"teUbiA"_s)->width());
    TfrmRicercaMagazzino warehouse(context());
    showAsOpened(warehouse);
    EXPECT_EQ(testsupport::part<QLineEdit>(warehouse, u"teUbiDa"_s)->width(),
              testsupport::part<QLineEdit>(warehouse, u"teUbiA"_s)->width());
    TfrmRichiami recalls(context());
    showAsOpened(recalls);
    EXPECT_EQ(testsupport::part<QLineEdit>(recalls, u"teUbiDa"_s)->width(),
              testsupport::part<QLineEdit>(recalls, u"teUbiA"_s)->width());

    TfrmAnagraficaDett detail(context());
    detail.ApriCliente(u"00001"_s);
    showAsOpened(detail);
    // teRagSociale's right edge is the reference; each box named below must end at the same x.
    const int edge = rightEdge(part<QLineEdit>(detail, u"teRagSociale"_s));
    for (const QString &name :
         {u"teNome"_s, u"teIndirizzo"_s, u"teProvincia"_s, u"tePIva"_s, u"teCellulare"_s, u"teEmail"_s})
        EXPECT_EQ(rightEdge(part<QLineEdit>(detail, name)), edge) << name.toStdString();
}

TEST_F(LookTest, LongValuesShowTheirBeginning)
{
    TfrmCambioGomme w(context());
    w.ImpostaTarga(u"FG482KL"_s);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A cursor at position 0 means the box shows the start of a long value rather than its end.
    EXPECT_EQ(part<QLineEdit>(w, u"edRagioneSociale"_s)->cursorPosition(), 0);
    EXPECT_EQ(part<QLineEdit>(w, u"edEmail"_s)->cursorPosition(), 0);
}

TEST_F(LookTest, ConfigurationWindowOpensAtItsSizeWideningOnlyForItsTabs)
{
    TfrmConfig &w = configWindow();
    w.show();
    QCoreApplication::processEvents();
    // The height is fixed. The width may exceed 869 only up to the tab bar's size hint plus 40
    // pixels.
    EXPECT_EQ(w.height(), 597);
    const int tabs = testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->tabBar()->sizeHint().width();
    EXPECT_GE(w.width(), 869);
    if (w.width() > 869) {
        EXPECT_LE(w.width(), tabs + 40) << "wider than its tabs need";
    }
}

} // namespace
} // namespace looktest
