// The quote editor: a new quote, numbering, line arithmetic and the stock
// mark, the customer lookup, lines from articles, deleting lines, closing.
#include "QuotesFixture.h"

#include "database/Database.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/report/ReportEngine.h"
#include "sales/AnagraficaDettPrevU.h"
#include "sales/DettaglioPreventivoU.h"
#include "sales/QuoteLinesGrid.h"
#include "sales/RicercaClientiPrevU.h"
#include "sales/RicercaMagazzinoPrevU.h"
#include "tests/support/EngineTexts.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowParts.h"

#include <QClipboard>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using testsupport::part;

using rovenzia::Dialogs;
using sales::QuoteLinesModel;
using testsupport::clickCell;

class QuoteEditorTest : public QuotesTest
{
protected:
    std::unique_ptr<TfrmDettaglioPreventivo> openEditor(int id)
    {
        auto w = std::make_unique<TfrmDettaglioPreventivo>(context());
        w->ApriPreventivo(id);
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // Clicks the cell and types into the editor that opens there, Enter to end.
    static bool typeInCell(TfrmDettaglioPreventivo &w, int row, int column, const QString &text,
                           Qt::Key end = Qt::Key_Return)
    {
        return testsupport::typeInCell(testsupport::part<sales::QuoteLinesGrid>(w, u"gridRighePrev"_s),
                                       lines(w)->index(row, column), text, end);
    }
    // A click on the line's article code, then a double click there, where
    // the user opens the article chooser.
    static void doubleClickLine(TfrmDettaglioPreventivo &w, int row)
    {
        auto *grid = testsupport::part<sales::QuoteLinesGrid>(w, u"gridRighePrev"_s);
        const QModelIndex code = grid->model()->index(row, QuoteLinesModel::Code);
        testsupport::clickCell(grid, code);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(code).center());
    }
    static QuoteLinesModel *lines(TfrmDettaglioPreventivo &w)
    {
        return testsupport::part<sales::QuoteLinesGrid>(w, u"gridRighePrev"_s)->linesModel();
    }
    static QString cell(TfrmDettaglioPreventivo &w, int row, int column)
    {
        return lines(w)->index(row, column).data().toString();
    }
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void pressEnter(QWidget *widget) { QTest::keyClick(widget, Qt::Key_Return); }
    // Runs until the script has acted on every window it expects.
    static void waitFor(const ModalScript &script)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.finished(); }, 30000));
    }
};

TEST_F(QuoteEditorTest, NewQuoteShowsUserDateAndNextNumberAndWaitsForItsHeader)
{
    loginAs(u"MARIO"_s, false);
    addQuote(7, u"LUIGI"_s, u"2025-1-1"_s);
    auto w = openEditor(-1);
    EXPECT_EQ(w->windowTitle(), u"Rovenzia - Dettaglio preventivo"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teNumero"_s)->text(), u"8"_s);
    EXPECT_EQ(testsupport::part<QDateTimeEdit>(*w, u"teDataPrev"_s)->dateTime(), m_now);
    EXPECT_EQ(testsupport::part<LookupComboBox>(*w, u"cbUtente"_s)->key(), u"MARIO"_s);
    EXPECT_EQ(testsupport::part<LookupComboBox>(*w, u"cbUtente"_s)->currentText(), u"Mario Bianchi"_s);
    EXPECT_FALSE(testsupport::part<LookupComboBox>(*w, u"cbUtente"_s)->isEnabled());
    EXPECT_TRUE(testsupport::part<QPushButton>(*w, u"btnRefresh"_s)->isEnabled());
    EXPECT_FALSE(testsupport::part<sales::QuoteLinesGrid>(*w, u"gridRighePrev"_s)->isEnabled());
    // The user list holds code and name only, never a password.
    EXPECT_EQ(testsupport::part<db::DataSet>(*w, u"tbUtenti"_s)->fieldNames(),
              (QStringList{u"COD_UTENTE"_s, u"NOME"_s}));
    EXPECT_EQ(testsupport::part<db::DataSet>(*w, u"tbUtenti"_s)->recordCount(), 1);

    testsupport::part<QPushButton>(*w, u"btnSalva"_s)->click();
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_GT(w->quoteId(), 0);
    EXPECT_TRUE(testsupport::part<sales::QuoteLinesGrid>(*w, u"gridRighePrev"_s)->isEnabled());
    EXPECT_FALSE(testsupport::part<QPushButton>(*w, u"btnRefresh"_s)->isEnabled());
    EXPECT_EQ(committed(u"select NUMERO from G_PREVENTIVI where ID_PREVENTIVO = :I"_s, {{u"I"_s, w->quoteId()}})
                  .toInt(),
              8);
    EXPECT_EQ(committed(u"select COD_UTENTE from G_PREVENTIVI where ID_PREVENTIVO = :I"_s, {{u"I"_s, w->quoteId()}})
                  .toString(),
              u"MARIO"_s);
    EXPECT_EQ(counter(), 8);
}

// A long text pasted with Ctrl+V into the empty note stops at the note's
// 500 characters, in the box as in the database: what is seen is stored.
TEST_F(QuoteEditorTest, APasteIntoTheEmptyNoteStopsAtItsLimit)
{
    auto w = openEditor(-1);
    auto *note = testsupport::part<QPlainTextEdit>(*w, u"teNote"_s);
    const QString pasted = QString(2490, u'n') + u"0123456789"_s; // 2,500
    QGuiApplication::clipboard()->setText(pasted);
    note->setFocus();
    QTest::keyClick(note, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(note->toPlainText(), pasted.left(500));
    QTest::mouseClick(testsupport::part<QPushButton>(*w, u"btnSalva"_s), Qt::LeftButton);
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty());
    EXPECT_EQ(committed(u"select NOTE from G_PREVENTIVI"_s).toString(), note->toPlainText());

    // Pasted again at the end of a full note: nothing more goes in.
    note->moveCursor(QTextCursor::End);
    QTest::keyClick(note, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(note->toPlainText(), pasted.left(500));
}

TEST_F(QuoteEditorTest, AdministratorChoosesAnyUser)
{
    auto w = openEditor(-1);
    EXPECT_TRUE(testsupport::part<LookupComboBox>(*w, u"cbUtente"_s)->isEnabled());
    EXPECT_EQ(testsupport::part<db::DataSet>(*w, u"tbUtenti"_s)->recordCount(), 3);
    ASSERT_TRUE(testsupport::part<LookupComboBox>(*w, u"cbUtente"_s)->setKey(u"LUIGI"_s));
    testsupport::part<QPushButton>(*w, u"btnSalva"_s)->click();
    EXPECT_EQ(committed(u"select COD_UTENTE from G_PREVENTIVI"_s).toString(), u"LUIGI"_s);
}

// The counter advances once per new quote that is saved, never for one
// closed before its first save; "Stampa" saves first.
TEST_F(QuoteEditorTest, NumberingAdvancesOncePerSavedQuote)
{
    auto first = openEditor(-1);
    EXPECT_EQ(testsupport::part<QLineEdit>(*first, u"teNumero"_s)->text(), u"1"_s);
    testsupport::part<QPushButton>(*first, u"btnSalva"_s)->click();
    testsupport::part<QPushButton>(*first, u"btnSalva"_s)->click(); // saving again takes no other number
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(testsupport::part<QLineEdit>(*first, u"teNumero"_s)->text(), u"1"_s);

    auto closed = openEditor(-1);
    EXPECT_EQ(testsupport::part<QLineEdit>(*closed, u"teNumero"_s)->text(), u"2"_s);
    testsupport::part<QPushButton>(*closed, u"btnAnnulla"_s)->click();
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(committed(u"select count(*) from G_PREVENTIVI"_s).toInt(), 1);

    auto printed = openEditor(-1);
    EXPECT_EQ(testsupport::part<QLineEdit>(*printed, u"teNumero"_s)->text(), u"2"_s);
    rovenzia::report::ReportEngine::setPreviewHook([](rovenzia::report::ReportEngine &) {});
    testsupport::part<QPushButton>(*printed, u"btnStampa"_s)->click();
    rovenzia::report::ReportEngine::setPreviewHook(nullptr);
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(committed(u"select count(*) from G_PREVENTIVI where NUMERO = 2"_s).toInt(), 1);
}

// Two workstations that start new quotes at once get the same number
// offered; the second to save takes the next free one and is told which.
TEST_F(QuoteEditorTest, TwoWorkstationsNeverShareANumber)
{
    auto mine = openEditor(-1);
    EXPECT_EQ(testsupport::part<QLineEdit>(*mine, u"teNumero"_s)->text(), u"1"_s);
    testsupport::OtherWorkstation other(testDb.path());
    other.run(u"insert into G_PREVENTIVI (NUMERO, COD_UTENTE) values (1, 'ADMIN');"
              "execute procedure AGGIORNA_ULTIMO_NUMERO_PREV;"_s);

    QTest::mouseClick(testsupport::part<QPushButton>(*mine, u"btnSalva"_s), Qt::LeftButton);
    testsupport::expectOnlyMessage(u"Il numero 1 è stato preso nel frattempo da un'altra postazione: il preventivo "
                                   "è stato salvato con il numero 2."_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*mine, u"teNumero"_s)->text(), u"2"_s);
    EXPECT_EQ(committed(u"select count(distinct NUMERO) from G_PREVENTIVI"_s).toInt(), 2);
    EXPECT_EQ(counter(), 2);

    // A third workstation is saving number 3 right now (not committed yet).
    other.hold(u"insert into G_PREVENTIVI (NUMERO, COD_UTENTE) values (3, 'ADMIN');"_s);
    auto next = openEditor(-1);
    EXPECT_EQ(testsupport::part<QLineEdit>(*next, u"teNumero"_s)->text(), u"3"_s);
    Dialogs::reset();
    QTest::mouseClick(testsupport::part<QPushButton>(*next, u"btnSalva"_s), Qt::LeftButton);
    testsupport::expectOnlyMessage(u"Il numero 3 è stato preso nel frattempo da un'altra postazione: il preventivo "
                                   "è stato salvato con il numero 4."_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*next, u"teNumero"_s)->text(), u"4"_s);

    // A number nobody took is saved without a word.
    other.release();
    Dialogs::reset();
    auto last = openEditor(-1);
    QTest::mouseClick(testsupport::part<QPushButton>(*last, u"btnSalva"_s), Qt::LeftButton);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
}

// A quote deleted at another workstation while it is open here: "Salva"
// says so and keeps what is on screen, typed or not; "Nuova riga" and
// "Stampa" act on nothing.
TEST_F(QuoteEditorTest, AQuoteDeletedElsewhereIsNeitherBlankedNorActedOn)
{
    const int quote = addQuote(7, u"ADMIN"_s, u"2025-3-1"_s);
    auto typed = openEditor(quote);
    testsupport::part<QPlainTextEdit>(*typed, u"teNote"_s)->setFocus();
    QTest::keyClicks(testsupport::part<QPlainTextEdit>(*typed, u"teNote"_s), u"Consegna rapida"_s);
    auto untouched = openEditor(quote);
    testsupport::OtherWorkstation(testDb.path())
        .run(u"delete from G_PREVENTIVI where ID_PREVENTIVO = %1;"_s.arg(quote));

    bool previewed = false;
    rovenzia::report::ReportEngine::setPreviewHook([&](rovenzia::report::ReportEngine &) { previewed = true; });
    for (TfrmDettaglioPreventivo *w : {typed.get(), untouched.get()}) {
        for (QPushButton *button :
             {testsupport::part<QPushButton>(*w, u"btnSalva"_s), testsupport::part<QPushButton>(*w, u"btnNuovaRiga"_s),
              testsupport::part<QPushButton>(*w, u"btnStampa"_s)}) {
            Dialogs::reset();
            QTest::mouseClick(button, Qt::LeftButton);
            SCOPED_TRACE(button->objectName().toStdString());
            testsupport::expectOnlyMessage(testsupport::RecordGoneOnSave);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teNumero"_s)->text(), u"7"_s);
            EXPECT_EQ(testsupport::part<QDateTimeEdit>(*w, u"teDataPrev"_s)->date(), QDate(2025, 3, 1));
            EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teRagSociale"_s)->text(), u"Rossi Mario"_s);
        }
    }
    rovenzia::report::ReportEngine::setPreviewHook(nullptr);
    EXPECT_FALSE(previewed);
    EXPECT_EQ(testsupport::part<QPlainTextEdit>(*typed, u"teNote"_s)->toPlainText(), u"Consegna rapida"_s);
    EXPECT_TRUE(testsupport::part<db::DataSet>(*typed, u"dtPreventivo"_s)->isEditing());
    EXPECT_EQ(committed(u"select count(*) from G_PREVENTIVI"_s).toInt(), 0);
    EXPECT_EQ(committed(u"select count(*) from G_RIGHE_PREVENTIVO"_s).toInt(), 0);
}

// Line arithmetic, each line as the grid shows it and the footer's sums, in
// the printed quote's money format.
TEST_F(QuoteEditorTest, LineArithmetic)
{
    struct Case
    {
        const char *name;
        std::vector<std::tuple<int, double, double>> lines; // quantity, price, discount %
        QStringList listTotals, nets;
        QString footerQuantity, footerPrice, footerList, footerNet;
    };
    const Case cases[] = {
        {"two_at_100_less_10",
         {{2, 100.0, 10}},
         {u"€ 200,00"_s},
         {u"€ 180,00"_s},
         u"2"_s,
         u"€ 100,00"_s,
         u"€ 200,00"_s,
         u"€ 180,00"_s},
        {"a_third_off",
         {{1, 10.0, 33.3333}},
         {u"€ 10,00"_s},
         {u"€ 6,67"_s},
         u"1"_s,
         u"€ 10,00"_s,
         u"€ 10,00"_s,
         u"€ 6,67"_s},
        {"three_at_19_99_less_33",
         {{3, 19.99, 33}},
         {u"€ 59,97"_s},
         {u"€ 40,18"_s},
         u"3"_s,
         u"€ 19,99"_s,
         u"€ 59,97"_s,
         u"€ 40,18"_s},
        // The totals add up the amounts as the lines show them.
        {"half_cents_round_away_in_each_line_and_the_totals_add_the_lines",
         {{1, 1.125, 0}, {1, 1.125, 0}},
         {u"€ 1,13"_s, u"€ 1,13"_s},
         {u"€ 1,13"_s, u"€ 1,13"_s},
         u"2"_s,
         u"€ 2,26"_s,
         u"€ 2,26"_s,
         u"€ 2,26"_s},
        // The discount applies to the list total as shown (1,01), not to
        // 1,005: 0,51, and the footer says the same, not 0,50.
        {"discount_on_the_rounded_list_total_and_the_footer_agrees",
         {{3, 0.335, 50}},
         {u"€ 1,01"_s},
         {u"€ 0,51"_s},
         u"3"_s,
         u"€ 0,34"_s,
         u"€ 1,01"_s,
         u"€ 0,51"_s},
        // Amounts read as the printed quote has them, thousands grouped.
        {"thousands",
         {{1, 1234.567, 0}},
         {u"€ 1.234,57"_s},
         {u"€ 1.234,57"_s},
         u"1"_s,
         u"€ 1.234,57"_s,
         u"€ 1.234,57"_s,
         u"€ 1.234,57"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testDb.exec(u"delete from G_RIGHE_PREVENTIVO"_s);
        testDb.exec(u"delete from G_PREVENTIVI"_s);
        const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
        for (const auto &[quantity, price, discount] : c.lines)
            addLine(quote, 1, u"P2055516"_s, quantity, price, discount);
        auto w = openEditor(quote);
        ASSERT_EQ(lines(*w)->rowCount(), int(c.lines.size()));
        for (int row = 0; row < lines(*w)->rowCount(); ++row) {
            EXPECT_EQ(cell(*w, row, QuoteLinesModel::ListTotal), c.listTotals[row]);
            EXPECT_EQ(cell(*w, row, QuoteLinesModel::Net), c.nets[row]);
        }
        EXPECT_EQ(lines(*w)->footerText(QuoteLinesModel::Quantity), c.footerQuantity);
        EXPECT_EQ(lines(*w)->footerText(QuoteLinesModel::ListPrice), c.footerPrice);
        EXPECT_EQ(lines(*w)->footerText(QuoteLinesModel::ListTotal), c.footerList);
        EXPECT_EQ(lines(*w)->footerText(QuoteLinesModel::Net), c.footerNet);
        EXPECT_TRUE(lines(*w)->footerText(QuoteLinesModel::Discount).isEmpty());
    }
}

// "Disp.": two blanks on green while the stock covers the quantity, "ND" on
// red beyond it and for an article that is not in the warehouse.
TEST_F(QuoteEditorTest, StockMark)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    addLine(quote, 1, u"P2055516"_s, 2, 100); // stock 2
    addLine(quote, 1, u"P2055516"_s, 3, 100);
    addLine(quote, 99, u"GONE"_s, 1, 10); // no such article
    addLine(quote, QVariant(), u"FREE"_s, 0, 10);
    auto w = openEditor(quote);
    const QColor green = locale_it::colorFromWindows(32768), red = locale_it::colorFromWindows(255);
    const std::tuple<int, QString, QColor> expected[] = {{0, u"  "_s, green},
                                                         {1, u"ND"_s, red},
                                                         {2, u"ND"_s, red},
                                                         {3, u"  "_s, green}};
    for (const auto &[row, text, colour] : expected) {
        SCOPED_TRACE(row);
        const QModelIndex idx = lines(*w)->index(row, QuoteLinesModel::Available);
        EXPECT_EQ(idx.data().toString(), text);
        EXPECT_EQ(idx.data(Qt::BackgroundRole).value<QColor>(), colour);
    }
    QStringList titles;
    for (int c = 0; c < QuoteLinesModel::ColumnCount; ++c)
        titles << lines(*w)->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{u"Codice"_s, u"Descrizione"_s, u"Marca"_s, u"Largh."_s, u"Sp."_s, u"R"_s, u"Cat."_s,
                                   u"Tipo"_s, u"Kit"_s, u"Q.tà"_s, u"Disp."_s, u"Prezzo list."_s, u"Totale list."_s,
                                   u"Sconto"_s, u"Netto"_s, u"Note"_s}));
}

// "Nuova riga" on a new quote saves its header, adds a line of quantity 1
// and copies the chosen article into it.
TEST_F(QuoteEditorTest, NewLineSavesTheHeaderAndTakesAnArticle)
{
    auto w = openEditor(-1);
    ModalScript script;
    script.then<TfrmRicMagazzinoPrev>([](TfrmRicMagazzinoPrev &chooser) {
        ASSERT_TRUE(chooser.findChild<db::DataSet *>(u"tbMagazzinoPrev"_s)->locate(u"ID_MAGAZZINO"_s, 2));
        chooser.findChild<QPushButton *>(u"btSeleziona"_s)->click();
    });
    testsupport::part<QPushButton>(*w, u"btnNuovaRiga"_s)->click();
    waitFor(script);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(counter(), 1);
    ASSERT_EQ(lines(*w)->rowCount(), 1);
    EXPECT_FALSE(testsupport::part<db::DataSet>(*w, u"dtRighePreventivo"_s)->isEditing());
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Code), u"M1956515"_s);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Description), u"Michelin Alpin 6"_s);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Quantity), u"1"_s);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::ListPrice), u"€ 89,12"_s);
    // The price is kept as a currency amount: four decimals.
    EXPECT_DOUBLE_EQ(committed(u"select PREZZO_LISTINO from G_RIGHE_PREVENTIVO"_s).toDouble(), 89.1235);
    EXPECT_EQ(committed(u"select ID_PREVENTIVO from G_RIGHE_PREVENTIVO"_s).toInt(), w->quoteId());
    EXPECT_EQ(committed(u"select RINFORZATO || FLG_COMPLETE || COD_CATEGORIA from G_RIGHE_PREVENTIVO"_s).toString(),
              QString()); // null category: the concatenation is null

    // A second line: lines are listed in key order.
    ModalScript second;
    second.then<TfrmRicMagazzinoPrev>([](TfrmRicMagazzinoPrev &chooser) {
        ASSERT_TRUE(chooser.findChild<db::DataSet *>(u"tbMagazzinoPrev"_s)->locate(u"ID_MAGAZZINO"_s, 1));
        chooser.findChild<QPushButton *>(u"btSeleziona"_s)->click();
    });
    testsupport::part<QPushButton>(*w, u"btnNuovaRiga"_s)->click();
    waitFor(second);
    ASSERT_EQ(lines(*w)->rowCount(), 2);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Code), u"M1956515"_s);
    EXPECT_EQ(cell(*w, 1, QuoteLinesModel::Code), u"P2055516"_s);
}

// "Nuova riga" on a new quote whose number another workstation took
// meanwhile: the quote is saved with the next number, the user is told, and
// the article chosen still becomes the new line.
TEST_F(QuoteEditorTest, NewLineAfterTheNumberWasTakenStillTakesTheArticle)
{
    for (const bool savedElsewhere : {true, false}) {
        SCOPED_TRACE(savedElsewhere ? "saved elsewhere" : "being saved elsewhere");
        testDb.exec(u"delete from G_RIGHE_PREVENTIVO"_s);
        testDb.exec(u"delete from G_PREVENTIVI"_s);
        testDb.exec(u"update G_NUMERATORE_PREVENTIVI set ULTIMO_NUMERO = 0"_s);
        auto w = openEditor(-1);
        EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teNumero"_s)->text(), u"1"_s);
        testsupport::OtherWorkstation other(testDb.path());
        if (savedElsewhere)
            other.run(u"insert into G_PREVENTIVI (NUMERO, COD_UTENTE) values (1, 'ADMIN');"
                      "execute procedure AGGIORNA_ULTIMO_NUMERO_PREV;"_s);
        else
            other.hold(u"insert into G_PREVENTIVI (NUMERO, COD_UTENTE) values (1, 'ADMIN');"_s);
        // The real message box, closed with Enter as a user would, then the
        // article chosen.
        Dialogs::setScripted(false);
        QString told;
        ModalScript script;
        script.then<QMessageBox>([&](QMessageBox &box) {
            told = box.text();
            QTest::keyClick(&box, Qt::Key_Return);
            // The window manager gives the window its focus back.
            QTimer::singleShot(0, w.get(), [&w] { w->activateWindow(); });
        });
        script.then<TfrmRicMagazzinoPrev>([](TfrmRicMagazzinoPrev &chooser) {
            ASSERT_TRUE(chooser.findChild<db::DataSet *>(u"tbMagazzinoPrev"_s)->locate(u"ID_MAGAZZINO"_s, 2));
            chooser.findChild<QPushButton *>(u"btSeleziona"_s)->click();
        });
        QTest::mouseClick(testsupport::part<QPushButton>(*w, u"btnNuovaRiga"_s), Qt::LeftButton);
        waitFor(script);
        Dialogs::setScripted(true);
        EXPECT_EQ(told, u"Il numero 1 è stato preso nel frattempo da un'altra postazione: il preventivo "
                        "è stato salvato con il numero 2."_s);
        EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teNumero"_s)->text(), u"2"_s);
        ASSERT_EQ(lines(*w)->rowCount(), 1);
        EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Code), u"M1956515"_s);
        EXPECT_EQ(committed(u"select R.COD_ARTICOLO from G_RIGHE_PREVENTIVO R join G_PREVENTIVI P "
                            "on P.ID_PREVENTIVO = R.ID_PREVENTIVO where P.NUMERO = 2"_s)
                      .toString(),
                  u"M1956515"_s);
    }
}

// Choosing an article for an existing line replaces its article and price,
// keeps quantity and discount; closing the chooser changes nothing.
TEST_F(QuoteEditorTest, DoubleClickReplacesTheLinesArticle)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    addLine(quote, 1, u"P2055516"_s, 4, 100, 15);
    auto w = openEditor(quote);

    ModalScript closed;
    closed.then<TfrmRicMagazzinoPrev>(
        [](TfrmRicMagazzinoPrev &chooser) { chooser.findChild<QPushButton *>(u"btnChiudi"_s)->click(); });
    doubleClickLine(*w, 0);
    waitFor(closed);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Code), u"P2055516"_s);
    testsupport::part<QPushButton>(*w, u"btnSalva"_s)->click();
    EXPECT_EQ(committed(u"select COD_ARTICOLO from G_RIGHE_PREVENTIVO"_s).toString(), u"P2055516"_s);

    ModalScript chosen;
    chosen.then<TfrmRicMagazzinoPrev>([](TfrmRicMagazzinoPrev &chooser) {
        ASSERT_TRUE(chooser.findChild<db::DataSet *>(u"tbMagazzinoPrev"_s)->locate(u"ID_MAGAZZINO"_s, 2));
        auto *grid = chooser.findChild<db::DataSetGrid *>(u"gridMagazzino"_s);
        emit grid->doubleClicked(grid->currentIndex());
    });
    doubleClickLine(*w, 0);
    waitFor(chosen);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Code), u"M1956515"_s);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Quantity), u"4"_s);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Discount), u"15,00"_s);
    EXPECT_EQ(committed(u"select COD_ARTICOLO || '/' || QUANTITA || '/' || SCONTO || '/' || COD_TIPO_GOMME "
                        "from G_RIGHE_PREVENTIVO"_s)
                  .toString(),
              u"M1956515/4/15.00000000000000/INV"_s);
}

// The footer adds up the amounts the lines show: 3 x 0,335 less 50 % is
// 0,51 on the line (half of the list total 1,01), so 0,51 under it too, not
// the 0,50 of the unrounded product.
TEST_F(QuoteEditorTest, TypedLineAndFooterRoundAlike)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    addLine(quote, 1, u"P2055516"_s, 1, 100);
    auto w = openEditor(quote);
    ASSERT_TRUE(typeInCell(*w, 0, QuoteLinesModel::Quantity, u"3"_s));
    ASSERT_TRUE(typeInCell(*w, 0, QuoteLinesModel::ListPrice, u"0,335"_s));
    ASSERT_TRUE(typeInCell(*w, 0, QuoteLinesModel::Discount, u"50"_s));
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::ListTotal), u"€ 1,01"_s);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Net), u"€ 0,51"_s);
    EXPECT_EQ(lines(*w)->footerText(QuoteLinesModel::ListTotal), u"€ 1,01"_s);
    EXPECT_EQ(lines(*w)->footerText(QuoteLinesModel::Net), u"€ 0,51"_s);
}

// Cells typed in the grid are posted when the cursor leaves the line.
TEST_F(QuoteEditorTest, EditedCellsArePostedWhenTheLineIsLeft)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    addLine(quote, 1, u"P2055516"_s, 1, 100);
    addLine(quote, 2, u"M1956515"_s, 1, 80);
    auto w = openEditor(quote);
    QuoteLinesModel *model = lines(*w);
    ASSERT_TRUE(typeInCell(*w, 0, QuoteLinesModel::Quantity, u"3"_s));
    ASSERT_TRUE(typeInCell(*w, 0, QuoteLinesModel::Discount, u"12,5"_s));
    ASSERT_TRUE(typeInCell(*w, 0, QuoteLinesModel::Description, u"Con l'equilibratura"_s));
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Net), u"€ 262,50"_s);
    EXPECT_EQ(model->footerText(QuoteLinesModel::Net), u"€ 342,50"_s);
    EXPECT_TRUE(testsupport::part<db::DataSet>(*w, u"dtRighePreventivo"_s)->isEditing());
    EXPECT_EQ(committed(u"select sum(QUANTITA) from G_RIGHE_PREVENTIVO"_s).toInt(), 2);

    clickCell(testsupport::part<sales::QuoteLinesGrid>(*w, u"gridRighePrev"_s),
              model->index(1, QuoteLinesModel::Quantity));
    EXPECT_FALSE(testsupport::part<db::DataSet>(*w, u"dtRighePreventivo"_s)->isEditing());
    EXPECT_EQ(committed(u"select QUANTITA || '/' || SCONTO || '/' || DESCRIZIONE from G_RIGHE_PREVENTIVO "
                        "where COD_ARTICOLO = 'P2055516'"_s)
                  .toString(),
              u"3/12.50000000000000/Con l'equilibratura"_s);

    // A quantity that is not a whole number is refused and changes nothing.
    ASSERT_TRUE(typeInCell(*w, 1, QuoteLinesModel::Quantity, u"2,5"_s));
    EXPECT_EQ(shownTexts(), QStringList{u"Q.tà: valore non valido"_s});
    EXPECT_EQ(cell(*w, 1, QuoteLinesModel::Quantity), u"1"_s);
}

// Quantity above 0, discount 0-100, price from 0 to what an amount holds, and
// totals within it: anything else typed into a cell is refused with a message
// naming the field, and the line keeps its value.
TEST_F(QuoteEditorTest, TypedLineValuesOutsideTheirLimitsAreRefused)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    addLine(quote, 1, u"P2055516"_s, 1, 100);
    addLine(quote, 2, u"M1956515"_s, 1, 80);
    auto w = openEditor(quote);
    QuoteLinesModel *model = lines(*w);
    const QString limit = u"99.999.999.999,99"_s;
    const struct
    {
        int column;
        QString typed;
        QString message;
    } refused[] = {
        {QuoteLinesModel::Quantity, u"-2"_s, u"Il campo Q.tà deve essere maggiore di 0"_s},
        {QuoteLinesModel::Quantity, u"0"_s, u"Il campo Q.tà deve essere maggiore di 0"_s},
        {QuoteLinesModel::Discount, u"150"_s, u"Il campo Sconto deve essere compreso tra 0 e 100"_s},
        {QuoteLinesModel::Discount, u"-10"_s, u"Il campo Sconto deve essere compreso tra 0 e 100"_s},
        {QuoteLinesModel::ListPrice, u"-1"_s, u"Il campo Prezzo list. deve essere compreso tra 0 e "_s + limit},
        {QuoteLinesModel::ListPrice, u"1e308"_s, u"Il campo Prezzo list. deve essere compreso tra 0 e "_s + limit},
        {QuoteLinesModel::Quantity, u"2000000000"_s, u"Il totale della riga (Q.tà × Prezzo list.) supera "_s + limit},
        {QuoteLinesModel::ListPrice, u"99999999999,99"_s, u"Il totale del preventivo supera "_s + limit},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed.toStdString());
        Dialogs::reset();
        typeInCell(*w, 0, r.column, r.typed);
        EXPECT_EQ(shownTexts(), QStringList{r.message});
    }
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Quantity), u"1"_s);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Discount), u"0,00"_s);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::ListPrice), u"€ 100,00"_s);
    EXPECT_EQ(model->footerText(QuoteLinesModel::Net), u"€ 180,00"_s);

    // The limits themselves are taken.
    Dialogs::reset();
    typeInCell(*w, 0, QuoteLinesModel::Discount, u"100"_s);
    typeInCell(*w, 1, QuoteLinesModel::ListPrice, u"99999999999,99"_s);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(model->footerText(QuoteLinesModel::Net), u"€ 99.999.999.999,99"_s);
    testsupport::part<QPushButton>(*w, u"btnSalva"_s)->click();
    EXPECT_EQ(committed(u"select max(PREZZO_LISTINO) from G_RIGHE_PREVENTIVO"_s).toDouble(), 99999999999.99);
    EXPECT_EQ(committed(u"select max(SCONTO) from G_RIGHE_PREVENTIVO"_s).toDouble(), 100.0);
}

// A typed quantity that makes the sums longer than their columns: every sum
// under the grid is shown whole, its columns widened to it.
TEST_F(QuoteEditorTest, SumsGrownByATypedValueAreShownWhole)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    addLine(quote, 1, u"P2055516"_s, 1, 1.125);
    addLine(quote, 2, u"M1956515"_s, 1, 1.125);
    auto w = openEditor(quote);
    auto *grid = testsupport::part<sales::QuoteLinesGrid>(*w, u"gridRighePrev"_s);
    ASSERT_TRUE(typeInCell(*w, 0, QuoteLinesModel::Quantity, u"2000000000"_s));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(lines(*w)->footerText(QuoteLinesModel::Quantity), u"2000000001"_s);
    EXPECT_EQ(lines(*w)->footerText(QuoteLinesModel::ListTotal), u"€ 2.250.000.001,13"_s);
    QFont bold = grid->footer()->font();
    bold.setBold(true);
    const QFontMetrics sums(bold);
    for (int column : {int(QuoteLinesModel::Quantity), int(QuoteLinesModel::ListPrice),
                       int(QuoteLinesModel::ListTotal), int(QuoteLinesModel::Net)}) {
        const QString text = lines(*w)->footerText(column);
        // The footer draws each sum inside its column, 4 px from either side.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sums.horizontalAdvance(text) <= grid->columnWidth(column) - 8; }))
            << text.toStdString() << " in " << grid->columnWidth(column) << " px";
    }
}

// What a cell shows types back into it (the euro sign, points grouping
// thousands); a value that is no number is refused naming the column, and the
// cell keeps its editor and the focus, so that Esc drops only what was typed.
TEST_F(QuoteEditorTest, WhatACellShowsTypesBackAndARefusalStaysInTheCell)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    addLine(quote, 1, u"P2055516"_s, 1, 100);
    auto w = openEditor(quote);
    auto *grid = part<sales::QuoteLinesGrid>(*w, u"gridRighePrev"_s);
    // Types into the cell's editor key by key; the euro sign is a key of its own.
    const auto typeShown = [&](int column, const QString &text) {
        ASSERT_TRUE(typeInCell(*w, 0, column, QString(), Qt::Key_unknown));
        QWidget *editor = testsupport::cellEditor(grid, lines(*w)->index(0, column));
        ASSERT_NE(editor, nullptr);
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(editor, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    typeShown(QuoteLinesModel::ListPrice, u"€ 99,90"_s);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::ListPrice), u"€ 99,90"_s);
    typeShown(QuoteLinesModel::ListPrice, u"€ 1.234,50"_s);
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::ListPrice), u"€ 1.234,50"_s);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();

    const struct
    {
        int column;
        QString typed;
        QString message;
        QString kept;
    } refused[] = {
        {QuoteLinesModel::Quantity, u"99999999999"_s, u"Q.tà: valore non valido"_s, u"1"_s},
        {QuoteLinesModel::ListPrice, u"€ 99,90 cad."_s, u"Prezzo list.: valore non valido"_s, u"€ 1.234,50"_s},
        {QuoteLinesModel::Discount, u"dieci"_s, u"Sconto: valore non valido"_s, u"0,00"_s},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed.toStdString());
        Dialogs::reset();
        const QModelIndex index = lines(*w)->index(0, r.column);
        typeShown(r.column, r.typed);
        EXPECT_EQ(shownTexts(), QStringList{r.message});
        QWidget *editor = testsupport::cellEditor(grid, index);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(grid->currentIndex(), index);
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(cell(*w, 0, r.column), r.kept);
    }
    part<QPushButton>(*w, u"btnSalva"_s)->click();
    EXPECT_EQ(committed(u"select PREZZO_LISTINO from G_RIGHE_PREVENTIVO"_s).toDouble(), 1234.5);
}

// What the grid refuses (a typed cell, a line the database will not store)
// is shown by the error handler; the grid stays usable and the line current.
TEST_F(QuoteEditorTest, RefusedCellsAndLinesAreShownAndTheGridGoesOn)
{
    testDb.exec(u"alter table G_RIGHE_PREVENTIVO add constraint CHK_TEST_QTA check (QUANTITA < 100)"_s);
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    addLine(quote, 1, u"P2055516"_s, 1, 100);
    addLine(quote, 2, u"M1956515"_s, 1, 80);
    auto w = openEditor(quote);
    QuoteLinesModel *model = lines(*w);

    ASSERT_TRUE(typeInCell(*w, 0, QuoteLinesModel::Quantity, u"2,5"_s));
    EXPECT_EQ(shownTexts(), QStringList{u"Q.tà: valore non valido"_s});
    EXPECT_EQ(cell(*w, 0, QuoteLinesModel::Quantity), u"1"_s);

    ASSERT_TRUE(typeInCell(*w, 0, QuoteLinesModel::Quantity, u"500"_s));
    clickCell(testsupport::part<sales::QuoteLinesGrid>(*w, u"gridRighePrev"_s),
              model->index(1, QuoteLinesModel::Quantity));
    ASSERT_EQ(Dialogs::shownMessages().size(), 2);
    EXPECT_TRUE(Dialogs::shownMessages()[1].text.contains(u"CHK_TEST_QTA"_s));
    QTest::qWait(0);
    EXPECT_EQ(testsupport::part<sales::QuoteLinesGrid>(*w, u"gridRighePrev"_s)->currentIndex().row(), 0);
    EXPECT_TRUE(testsupport::part<db::DataSet>(*w, u"dtRighePreventivo"_s)->isEditing());

    ASSERT_TRUE(typeInCell(*w, 0, QuoteLinesModel::Quantity, u"50"_s));
    clickCell(testsupport::part<sales::QuoteLinesGrid>(*w, u"gridRighePrev"_s),
              model->index(1, QuoteLinesModel::Quantity));
    EXPECT_EQ(Dialogs::shownMessages().size(), 2);
    EXPECT_EQ(committed(u"select QUANTITA from G_RIGHE_PREVENTIVO where COD_ARTICOLO = 'P2055516'"_s).toInt(), 50);
}

TEST_F(QuoteEditorTest, DeleteLineAsksFirst)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    addLine(quote, 1, u"P2055516"_s, 1, 100);
    addLine(quote, 2, u"M1956515"_s, 1, 80);
    auto w = openEditor(quote);
    Dialogs::queueAnswer(QMessageBox::No);
    testsupport::part<QPushButton>(*w, u"btnEliminaRiga"_s)->click();
    EXPECT_EQ(shownTexts(), QStringList{u"Sei sicuro di voler cancellare la riga del preventivo?"_s});
    EXPECT_EQ(committed(u"select count(*) from G_RIGHE_PREVENTIVO"_s).toInt(), 2);
    Dialogs::queueAnswer(QMessageBox::Yes);
    testsupport::part<QPushButton>(*w, u"btnEliminaRiga"_s)->click();
    EXPECT_EQ(committed(u"select count(*) from G_RIGHE_PREVENTIVO"_s).toInt(), 1);
    EXPECT_EQ(lines(*w)->rowCount(), 1);
}

// "Chiudi" and the close box both drop what was not saved, without a question.
TEST_F(QuoteEditorTest, ChiudiAndTheCloseBoxDiscardUnsavedChanges)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s);
    addLine(quote, 1, u"P2055516"_s, 1, 100);
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Chiudi");
        Dialogs::reset();
        auto w = openEditor(quote);
        type(testsupport::part<QLineEdit>(*w, u"teIndirizzo"_s), u"Via Nuova 2"_s);
        ASSERT_TRUE(typeInCell(*w, 0, QuoteLinesModel::Quantity, u"9"_s, Qt::Key_unknown));
        EXPECT_TRUE(testsupport::part<db::DataSet>(*w, u"dtPreventivo"_s)->isEditing());
        if (closeBox)
            w->close(); // what the window manager's close box sends
        else
            QTest::mouseClick(testsupport::part<QPushButton>(*w, u"btnAnnulla"_s), Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
        EXPECT_TRUE(committed(u"select INDIRIZZO from G_PREVENTIVI"_s).isNull());
        EXPECT_EQ(committed(u"select QUANTITA from G_RIGHE_PREVENTIVO"_s).toInt(), 1);
    }
}

// A window freed while its new quote or customer is still unsaved drops it,
// as "Chiudi" and "Annulla" do.
TEST_F(QuoteEditorTest, WindowsFreedBeforeSavingSaveNothing)
{
    {
        auto w = openEditor(-1);
        type(testsupport::part<QLineEdit>(*w, u"teRagSociale"_s), u"Bianchi"_s);
        TfrmAnagraficaDettPrev customer(context());
        customer.ApriCliente(QString());
        customer.show();
        type(part<QLineEdit>(customer, u"teRagSociale"_s), u"Verdi"_s);
    }
    EXPECT_EQ(committed(u"select count(*) from G_PREVENTIVI"_s).toInt(), 0);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(committed(u"select count(*) from CLIENTI where RAGIONE_SOCIALE = 'Verdi'"_s).toInt(), 0);
}

// The customer lookup: code first, then VAT number, then name; typed text is
// data, never SQL. One match is copied, none or several open the chooser.
TEST_F(QuoteEditorTest, CustomerLookup)
{
    struct Case
    {
        const char *name;
        QString code, vat, companyName; // typed into the header
        const char *edit;               // where Enter is pressed
        QString found;                  // the code copied; empty: the chooser opened
    };
    const Case cases[] = {
        {"code", u"00003"_s, {}, {}, "teCodCliente", u"00003"_s},
        {"code_with_blanks", u" 00003 "_s, {}, {}, "teCodCliente", u"00003"_s},
        {"code_with_apostrophe", u"X'1"_s, {}, {}, "teCodCliente", u"X'1"_s},
        {"code_is_exact", u"0000"_s, {}, {}, "teCodCliente", {}},
        {"code_fragment", u"' or '1'='1"_s, {}, {}, "teCodCliente", {}},
        {"empty_code_opens_the_chooser", {}, {}, {}, "teCodCliente", {}},
        {"vat_number", {}, u"01234567890"_s, {}, "tePIva", u"00001"_s},
        {"vat_number_with_quote_and_wildcards", {}, u"IT%_'1"_s, {}, "tePIva", u"00002"_s},
        {"vat_wildcards_are_not_wildcards", {}, u"IT%"_s, {}, "tePIva", {}},
        {"name_anywhere", {}, {}, u"Officina"_s, "teRagSociale", u"00002"_s},
        {"name_with_apostrophe", {}, {}, u"L'Off"_s, "teRagSociale", u"00002"_s},
        {"name_is_case_sensitive", {}, {}, u"officina"_s, "teRagSociale", {}},
        {"name_of_several", {}, {}, u"Rossi"_s, "teRagSociale", {}},
        {"name_with_percent", {}, {}, u"50% _"_s, "teRagSociale", u"X'1"_s},
        {"name_sql_fragment", {}, {}, u"'); delete"_s, "teRagSociale", u"00005"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs::reset();
        auto w = openEditor(-1);
        type(testsupport::part<QLineEdit>(*w, u"teCodCliente"_s), c.code);
        type(testsupport::part<QLineEdit>(*w, u"tePIva"_s), c.vat);
        type(testsupport::part<QLineEdit>(*w, u"teRagSociale"_s), c.companyName);
        ModalScript script;
        bool chooserOpened = false;
        script.then<TfrmRicClientiPrev>([&](TfrmRicClientiPrev &chooser) {
            chooserOpened = true;
            // It lists every customer, not only those that matched.
            chooser.findChild<db::DataSet *>(u"tbClientiPrev"_s)->fetchAll();
            EXPECT_EQ(chooser.findChild<db::DataSet *>(u"tbClientiPrev"_s)->recordCount(), 5);
            chooser.findChild<QPushButton *>(u"btnChiudi"_s)->click();
        });
        pressEnter(w->findChild<QLineEdit *>(QString::fromLatin1(c.edit)));
        if (c.found.isEmpty()) {
            waitFor(script);
            EXPECT_TRUE(chooserOpened);
            EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teCodCliente"_s)->text(), c.code);
        } else {
            EXPECT_FALSE(chooserOpened);
            EXPECT_EQ(testsupport::part<db::DataSet>(*w, u"dtPreventivo"_s)
                          ->fieldByName(u"CODICE_CLIENTE"_s)
                          .asString(),
                      c.found);
        }
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
        EXPECT_EQ(committed(u"select count(*) from CLIENTI"_s).toInt(), 5);
        testsupport::part<QPushButton>(*w, u"btnAnnulla"_s)->click();
    }
}

TEST_F(QuoteEditorTest, FoundCustomerIsCopiedAndItsVehiclesOffered)
{
    auto w = openEditor(-1);
    type(testsupport::part<QLineEdit>(*w, u"teCodCliente"_s), u"00001"_s);
    pressEnter(testsupport::part<QLineEdit>(*w, u"teCodCliente"_s));
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teRagSociale"_s)->text(), u"Rossi Mario"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teIndirizzo"_s)->text(), u"Via Roma 1"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teCap"_s)->text(), u"20100"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teLocalita"_s)->text(), u"Milano"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teProv"_s)->text(), u"MI"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"tePIva"_s)->text(), u"01234567890"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teCodFiscale"_s)->text(), u"RSSMRA80A01F205X"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teTelefono"_s)->text(), u"02 123456"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teCellulare"_s)->text(), u"333 1234567"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teEmail"_s)->text(), u"mario@rossi.it"_s);
    // Only the vehicles with a mounted set.
    testsupport::part<db::DataSet>(*w, u"qVeicoli"_s)->fetchAll();
    QStringList plates;
    for (int row = 0; row < testsupport::part<db::DataSet>(*w, u"qVeicoli"_s)->recordCount(); ++row)
        plates << testsupport::part<db::DataSet>(*w, u"qVeicoli"_s)->valueAt(row, u"TARGA"_s).toString();
    plates.sort();
    EXPECT_EQ(plates, (QStringList{u"AB123CD"_s, u"EF456GH"_s}));
    ASSERT_TRUE(testsupport::part<LookupComboBox>(*w, u"cbTarga"_s)->setKey(u"EF456GH"_s));
    testsupport::part<QPushButton>(*w, u"btnSalva"_s)->click();
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teMarca"_s)->text(), u"FIAT"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teModello"_s)->text(), u"TIPO"_s);

    // Another customer empties the plate and offers their own vehicles.
    type(testsupport::part<QLineEdit>(*w, u"teCodCliente"_s), u"00003"_s);
    pressEnter(testsupport::part<QLineEdit>(*w, u"teCodCliente"_s));
    EXPECT_EQ(testsupport::part<LookupComboBox>(*w, u"cbTarga"_s)->currentIndex(), -1);
    EXPECT_TRUE(testsupport::part<db::DataSet>(*w, u"dtPreventivo"_s)->fieldByName(u"TARGA"_s).isNull());
    EXPECT_EQ(testsupport::part<db::DataSet>(*w, u"qVeicoli"_s)->recordCount(), 1);
    // A customer without such a vehicle gets an empty list.
    type(testsupport::part<QLineEdit>(*w, u"teCodCliente"_s), u"00002"_s);
    pressEnter(testsupport::part<QLineEdit>(*w, u"teCodCliente"_s));
    EXPECT_EQ(testsupport::part<db::DataSet>(*w, u"qVeicoli"_s)->recordCount(), 0);
}

// Chosen through "..." while the quote is only being viewed: nothing changes.
TEST_F(QuoteEditorTest, ChooserOnAViewedQuoteChangesNothing)
{
    const int quote = addQuote(1, u"ADMIN"_s, u"2025-3-1"_s, u"00001"_s, u"Rossi Mario"_s);
    auto w = openEditor(quote);
    ModalScript script;
    script.then<TfrmRicClientiPrev>([](TfrmRicClientiPrev &chooser) {
        ASSERT_TRUE(chooser.findChild<db::DataSet *>(u"tbClientiPrev"_s)->locate(u"CODICE_CLIENTE"_s, u"00003"_s));
        chooser.findChild<QPushButton *>(u"btSeleziona"_s)->click();
    });
    testsupport::part<QPushButton>(*w, u"btnLookupCliente"_s)->click();
    waitFor(script);
    EXPECT_FALSE(testsupport::part<db::DataSet>(*w, u"dtPreventivo"_s)->isEditing());
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teCodCliente"_s)->text(), u"00001"_s);

    // While it is edited the chosen customer is copied.
    testsupport::part<QPlainTextEdit>(*w, u"teNote"_s)->setPlainText(u"Consegna in settimana"_s);
    ModalScript again;
    again.then<TfrmRicClientiPrev>([](TfrmRicClientiPrev &chooser) {
        ASSERT_TRUE(chooser.findChild<db::DataSet *>(u"tbClientiPrev"_s)->locate(u"CODICE_CLIENTE"_s, u"00003"_s));
        chooser.findChild<QPushButton *>(u"btSeleziona"_s)->click();
    });
    testsupport::part<QPushButton>(*w, u"btnLookupCliente"_s)->click();
    waitFor(again);
    EXPECT_EQ(testsupport::part<QLineEdit>(*w, u"teRagSociale"_s)->text(), u"Rossi Gomme Srl"_s);
    testsupport::part<QPushButton>(*w, u"btnSalva"_s)->click();
    EXPECT_EQ(committed(u"select CODICE_CLIENTE || ' ' || NOTE from G_PREVENTIVI"_s).toString(),
              u"00003 Consegna in settimana"_s);
}
