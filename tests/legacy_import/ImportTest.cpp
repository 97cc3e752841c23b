/*
 * Drives TfrmSQLConfig's legacy import through its widgets, from a source database into the test
 * database, and checks the rows, keys and counters that result. "Import all" copies the archive
 * tables in legacy::archiveTables order, bringing each table's tab to the front and showing
 * progress in importStatus and importProgress. A refused row does not stop the copy: it adds one
 * "Errore Tabella: <table> - <reason>" line to MemoError. A single table is imported from its
 * tab's button or ImportTable(index). A cancel or a window close during a copy leaves none of the
 * copied rows behind.
 */
#include "tests/legacy_import/LegacyImportFixture.h"

#include "core/CustomerRegistry.h"
#include "database/DataSet.h"
#include "import/ImportQuery.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace {

class LegacyImport : public LegacyImportTest
{
protected:
    // Empty parts are dropped, so no errors give an empty list and each refused row is one
    // element.
    QStringList errorLines(const TfrmSQLConfig &w) const
    {
        return testsupport::part<QPlainTextEdit>(w, u"MemoError"_s)->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(LegacyImport, TheArchivesComeOverWholeAndARefusedCustomerIsListed)
{
    // This code also comes from the source, so exactly one source customer is refused and this row
    // must survive.
    testDb.exec(u"INSERT INTO CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) VALUES ('00003', 'Nostro')"_s);
    TfrmSQLConfig &w = connectedWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // At its minimum width the window is narrower than the error line, so the horizontal scrollbar
    // must appear.
    w.resize(w.minimumSizeHint().width(), w.height()); // narrower than the error lines

    // What the progress showed while rows were copied.
    QStringList shown;
    // Records the status text at each progress step while the bar is visible, for the "101 di 101"
    // check below.
    QObject::connect(testsupport::part<QProgressBar>(w, u"importProgress"_s), &QProgressBar::valueChanged, &w, [&] {
        if (!testsupport::part<QProgressBar>(w, u"importProgress"_s)->isHidden())
            shown.append(testsupport::part<QLabel>(w, u"importStatus"_s)->text());
    });
    // Each imported table's tab comes to the front in its turn.
    QStringList tabsShown;
    auto *tabs = testsupport::part<QTabBar>(w, u"tcTabelle"_s);
    // Each currentChanged records the tab brought forward, giving the order the tables were
    // imported in.
    QObject::connect(tabs, &QTabBar::currentChanged, &w, [&](int i) { tabsShown << tabs->tabText(i); });
    QTest::mouseClick(testsupport::part<QPushButton>(w, u"btImportAll"_s), Qt::LeftButton);
    QStringList archives;
    for (int table : legacy::archiveTables())
        archives << legacy::sourceTables().at(table).caption;
    EXPECT_EQ(tabsShown, archives);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), archives.last());

    // The customer count includes our own row, kept in place of the refused one.
    EXPECT_EQ(count(u"CLIENTI"_s), 41);
    EXPECT_EQ(count(u"VEICOLI"_s), 38);
    EXPECT_EQ(count(u"GOMME"_s), 101);
    EXPECT_EQ(count(u"CAMBIO_GOMME"_s), 2);
    EXPECT_EQ(count(u"AGD_EVENTS"_s), 2);
    // Lookup tables are not part of "import all".
    EXPECT_EQ(count(u"MARCHE"_s), 0); // lookups only through their own tabs

    // Exactly one line for the customer that was already there; ours stays.
    const QStringList lines = errorLines(w);
    // On failure the whole error text is printed.
    ASSERT_EQ(lines.size(), 1) << testsupport::part<QPlainTextEdit>(w, u"MemoError"_s)->toPlainText().toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"Errore Tabella: CLIENTI - "_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"Esiste già un cliente con codice '00003'"_s)) << lines[0].toStdString();
    EXPECT_FALSE(testsupport::part<QGroupBox>(w, u"gbErrors"_s)->isHidden());
    // The line is longer than the list is wide, and is read from its start.
    QTest::qWait(50);
    EXPECT_GT(testsupport::part<QPlainTextEdit>(w, u"MemoError"_s)->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(testsupport::part<QPlainTextEdit>(w, u"MemoError"_s)->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(testDb.value(u"SELECT RAGIONE_SOCIALE FROM CLIENTI WHERE CODICE_CLIENTE = '00003'"_s).toString(),
              u"Nostro"_s);

    // Apostrophes, accents and nulls.
    EXPECT_EQ(testDb.value(u"SELECT RAGIONE_SOCIALE FROM CLIENTI WHERE CODICE_CLIENTE = '00001'"_s).toString(),
              u"D'Annunzio Società Àèìòù"_s);
    EXPECT_EQ(testDb.value(u"SELECT INDIRIZZO FROM CLIENTI WHERE CODICE_CLIENTE = '00001'"_s).toString(),
              u"Via dell'Orso 1"_s);
    // A null in the source stays null, not an empty string.
    EXPECT_TRUE(testDb.value(u"SELECT NOME FROM CLIENTI WHERE CODICE_CLIENTE = '00002'"_s).isNull());
    EXPECT_TRUE(testDb.value(u"SELECT NOME_BREVE FROM CLIENTI WHERE CODICE_CLIENTE = '00001'"_s).isNull());
    EXPECT_EQ(testDb.value(u"SELECT LOCALITA FROM CLIENTI WHERE CODICE_CLIENTE = '00017'"_s).toString(), u"Forlì"_s);

    // A tyre set: decimals, a null depth, a timestamp, a 2000-character note.
    const QString set = u"SELECT %1 FROM GOMME WHERE ID_TRENO_GOMMA = 1001"_s;
    EXPECT_DOUBLE_EQ(testDb.value(set.arg(u"BATTI_SX_ANT"_s)).toDouble(), 3.75);
    EXPECT_DOUBLE_EQ(testDb.value(set.arg(u"BATTI_DX_POST"_s)).toDouble(), 2.5);
    // A null depth stays null, next to the decimal ones just checked.
    EXPECT_TRUE(testDb.value(set.arg(u"BATTI_DX_ANT"_s)).isNull());
    EXPECT_TRUE(testDb.value(set.arg(u"DATA_SMALTIMENTO"_s)).isNull());
    // Timestamps keep their seconds.
    EXPECT_EQ(testDb.value(set.arg(u"DATA_USATO"_s)).toDateTime(), QDateTime(QDate(2019, 3, 4), QTime(10, 11, 12)));
    const QString note = testDb.value(set.arg(u"NOTE_SX_ANT"_s)).toString();
    // 2000 characters with accented first and last letters show the note was neither cut nor
    // mangled at either end.
    EXPECT_EQ(note.size(), 2000);
    EXPECT_TRUE(note.startsWith(u'È') && note.endsWith(u'ù'));
    EXPECT_EQ(testDb.value(set.arg(u"NOTE_DX_POST"_s)).toString(), u"Battistrada consumato all'interno"_s);
    EXPECT_EQ(testDb.value(set.arg(u"UBICAZIONE_2"_s)).toString(), u"B-07"_s);
    EXPECT_EQ(testDb.value(u"SELECT DATA_SMONTAGGIO FROM CAMBIO_GOMME WHERE ID_CAMBIO = 502"_s).toDateTime(),
              QDateTime(QDate(2017, 11, 2), QTime(17, 45, 30)));

    // Appointments land in our column names; the vehicle column has no place.
    const QString event = u"SELECT %1 FROM AGD_EVENTS WHERE ID = 77"_s;
    // Start and Finish land in EVENT_START and EVENT_FINISH.
    EXPECT_EQ(testDb.value(event.arg(u"EVENT_START"_s)).toDateTime(), QDateTime(QDate(2020, 11, 5), QTime(9, 0)));
    EXPECT_EQ(testDb.value(event.arg(u"EVENT_FINISH"_s)).toDateTime(), QDateTime(QDate(2020, 11, 5), QTime(9, 30)));
    EXPECT_EQ(testDb.value(event.arg(u"EVENT_TYPE"_s)).toInt(), 0);
    EXPECT_EQ(testDb.value(event.arg(u"CAPTION"_s)).toString(), u"Cambio gomme dell'auto"_s);
    EXPECT_EQ(testDb.value(event.arg(u"LABELCOLOR"_s)).toInt(), 8421376);
    // The source's customer number 1 is our customer "00001".
    EXPECT_EQ(testDb.value(event.arg(u"IDCLIENTE"_s)).toString(), u"00001"_s);
    EXPECT_TRUE(testDb.value(event.arg(u"MESSAGE"_s)).toString().startsWith(u"Portare il libretto. xxx"_s));
    // The message keeps all 3021 characters.
    EXPECT_EQ(testDb.value(event.arg(u"MESSAGE"_s)).toString().size(), 3021);

    // The source's counter; the next keys come after the imported ones.
    EXPECT_EQ(testDb.value(u"SELECT ULTIMO_NUMERO FROM NUMERATORE_CLIENTI"_s).toString(), u"40"_s);
    // Each insert leaves out the key, so the database picks it after the imported ones.
    testDb.exec(u"INSERT INTO GOMME (TARGA) VALUES ('NUOVA')"_s);
    EXPECT_EQ(testDb.value(u"SELECT MAX(ID_TRENO_GOMMA) FROM GOMME"_s).toInt(), 2100);
    testDb.exec(u"INSERT INTO AGD_EVENTS (CAPTION) VALUES ('nuovo')"_s);
    EXPECT_EQ(testDb.value(u"SELECT MAX(ID) FROM AGD_EVENTS"_s).toInt(), 79);
    testDb.exec(u"INSERT INTO CAMBIO_GOMME (TARGA) VALUES ('NUOVA')"_s);
    EXPECT_EQ(testDb.value(u"SELECT MAX(ID_CAMBIO) FROM CAMBIO_GOMME"_s).toInt(), 503);
    // A new customer's code passes over the imported ones.
    testDb.exec(u"UPDATE NUMERATORE_CLIENTI SET ULTIMO_NUMERO = '1499'"_s);
    // With the counter at 1499, propose gives the next number padded to five digits, 01500, and
    // codeToSave gives 01501, not the proposal.
    rovenzia::customerdata::NewCustomerCode code;
    const QString proposed = code.propose(context().database());
    EXPECT_EQ(proposed, u"01500"_s);
    EXPECT_EQ(code.codeToSave(context().database(), proposed), u"01501"_s);

    EXPECT_TRUE(shown.contains(u"Importazione GOMME: 101 di 101 righe"_s)) << shown.join(u" | "_s).toStdString();
    EXPECT_TRUE(testsupport::part<QProgressBar>(w, u"importProgress"_s)->isHidden());
    // After the copy the bar hides and the status settles on the end message.
    EXPECT_EQ(testsupport::part<QLabel>(w, u"importStatus"_s)->text(), u"Importazione terminata"_s);
    EXPECT_TRUE(testsupport::part<QPushButton>(w, u"btImportAll"_s)->isEnabled());
    // The table grid still has a model after the import.
    EXPECT_NE(testsupport::part<QTableView>(w, u"dgTabella"_s)->model(), nullptr);

    // "Salva Errori" writes the list.
    const QString file = sourceDir.path() + u"/errori.txt"_s;
    // Scripted dialogs answer the save dialog with this path.
    rovenzia::Dialogs::queueFileName(file);
    testsupport::part<QPushButton>(w, u"btSalva"_s)->click();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file is UTF-8 text, each error line ending in a newline.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), lines[0] + u'\n');
    const auto &boxes = rovenzia::Dialogs::shownMessages();
    // The last two dialogs are the save-file dialog and then the message naming the saved file.
    ASSERT_GE(boxes.size(), 2);
    EXPECT_EQ(boxes[boxes.size() - 2].kind, rovenzia::Dialogs::Kind::SaveFile);
    EXPECT_EQ(boxes[boxes.size() - 2].caption, u"Salva errori..."_s);
    EXPECT_EQ(boxes.back().text, u"Errori salvati in: "_s + file);
}

// The source names an appointment's customer by the number of its code: the
// appointment takes the code as ours writes it, and one whose customer is
// nowhere is listed and left out rather than pointing at nobody.
TEST_F(LegacyImport, AppointmentsTakeTheirCustomersCodeOrAreListed)
{
    // Appointment 80 names source customer 10, which exists; appointment 81 names 999, which does
    // not.
    source->runScript(
        u"INSERT INTO AGD_EVENTS (ID, Type, Start, Finish, Caption, RagSociale, IdCliente) VALUES (80, 0, "
        u"'2020-11-09 08:00:00', '2020-11-09 08:30:00', 'Equilibratura', 'Cliente 10', 10);\n"
        u"INSERT INTO AGD_EVENTS (ID, Type, Start, Finish, Caption, RagSociale, IdCliente) VALUES (81, 0, "
        u"'2020-11-09 09:00:00', '2020-11-09 09:30:00', 'Convergenza', 'Sconosciuto', 999);\n"_s);
    TfrmSQLConfig &w = connectedWindow();
    QTest::mouseClick(testsupport::part<QPushButton>(w, u"btImportAll"_s), Qt::LeftButton);

    const QString customerOf = u"SELECT IDCLIENTE FROM AGD_EVENTS WHERE ID = %1"_s;
    EXPECT_EQ(testDb.value(customerOf.arg(77)).toString(), u"00001"_s);
    // Number 10 becomes "00010", padded to five digits like our codes.
    EXPECT_EQ(testDb.value(customerOf.arg(80)).toString(), u"00010"_s);
    EXPECT_TRUE(testDb.value(customerOf.arg(78)).isNull()); // none in the source either
    // The join shows the code points at the customer imported from the source.
    EXPECT_EQ(testDb.value(u"SELECT C.RAGIONE_SOCIALE FROM AGD_EVENTS E JOIN CLIENTI C "
                           u"ON C.CODICE_CLIENTE = E.IDCLIENTE WHERE E.ID = 80"_s)
                  .toString(),
              u"Cliente 10"_s);
    EXPECT_EQ(count(u"AGD_EVENTS WHERE ID = 81"_s), 0);
    // The refused appointment gives exactly one error line, naming it and its customer.
    EXPECT_EQ(errorLines(w), QStringList{u"Errore Tabella: AGD_EVENTS - l'appuntamento 81 ha il cliente 999, che non "
                                         u"è tra i clienti"_s});
}

TEST_F(LegacyImport, ALookupTableComesByItsTabAndTheConfigurationLookupsShowIt)
{
    TfrmSQLConfig &w = connectedWindow();
    // The brand count before the import, read through the configuration's dataset after a full
    // fetch.
    const int before = [&] {
        context().brands()->fetchAll();
        return context().brands()->recordCount();
    }();
    // Tab 0 holds the brands table.
    testsupport::part<QTabBar>(w, u"tcTabelle"_s)->setCurrentIndex(0);
    testsupport::part<QPushButton>(w, u"btImportTabella"_s)->click();
    EXPECT_EQ(count(u"MARCHE"_s), 3);
    EXPECT_TRUE(testsupport::part<QGroupBox>(w, u"gbErrors"_s)->isHidden());
    // A new fetch makes the three imported brands visible to the configuration's dataset.
    context().brands()->fetchAll();
    EXPECT_EQ(context().brands()->recordCount(), before + 3);
    EXPECT_TRUE(context().brands()->locate(u"COD_MARCA"_s, u"PIR"_s));
    // A brand with no description in the source keeps a null one.
    EXPECT_TRUE(testDb.value(u"SELECT DESCRIZIONE FROM MARCHE WHERE COD_MARCA = 'CONT'"_s).isNull());

    // A second run refuses every row, each with its line, and changes nothing.
    testsupport::part<QPushButton>(w, u"btImportTabella"_s)->click();
    // The same rows again are each refused, one line per row.
    EXPECT_EQ(errorLines(w).size(), 3);
    EXPECT_EQ(count(u"MARCHE"_s), 3);

    // Decimals of a value table.
    w.ImportTable(1);
    // ImportTable also brings its table's tab to the front.
    EXPECT_EQ(testsupport::part<QTabBar>(w, u"tcTabelle"_s)->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(testDb.value(u"SELECT VALORE FROM RAGGIO WHERE COD_RAGGIO = 'R17'"_s).toDouble(), 17.5);
}

struct CounterCase
{
    const char *name;
    // Run on our database before the window connects.
    const char16_t *ours;   // statement run on our counter first
    const char16_t *source; // the source's counter
    const char16_t *after;  // ours after the import
    int errorLines;
};

// Readable case names in test listings.
void PrintTo(const CounterCase &c, std::ostream *os)
{
    *os << c.name;
}

class CounterImport : public LegacyImport, public ::testing::WithParamInterface<CounterCase>
{
};

// Tab 6 holds the customer counter table.
TEST_P(CounterImport, TheSourceCounterIsTakenWhateverOursHeld)
{
    const CounterCase &c = GetParam();
    testDb.exec(QString::fromUtf16(c.ours));
    source->exec(u"UPDATE NUMERATORE_CLIENTI SET ULTIMO_NUMERO = '%1'"_s.arg(QString::fromUtf16(c.source)));
    TfrmSQLConfig &w = connectedWindow();
    testsupport::part<QTabBar>(w, u"tcTabelle"_s)->setCurrentIndex(6);
    testsupport::part<QPushButton>(w, u"btImportTabella"_s)->click();
    // One counter row afterwards, even when ours had been deleted.
    EXPECT_EQ(count(u"NUMERATORE_CLIENTI"_s), 1);
    EXPECT_EQ(testDb.value(u"SELECT ULTIMO_NUMERO FROM NUMERATORE_CLIENTI"_s).toString(), QString::fromUtf16(c.after));
    const QStringList lines = errorLines(w);
    ASSERT_EQ(lines.size(), c.errorLines);
    if (c.errorLines) {
        EXPECT_TRUE(lines[0].startsWith(u"Errore Tabella: NUMERATORE_CLIENTI - "_s)) << lines[0].toStdString();
    }
}

// A larger counter of ours is still replaced by the source's, a missing one is created, and a
// source value that is not a number is refused with one error line while ours keeps '77'.
INSTANTIATE_TEST_SUITE_P(
    LegacyImport, CounterImport,
    ::testing::Values(
        CounterCase{"OursHeldMore", u"UPDATE NUMERATORE_CLIENTI SET ULTIMO_NUMERO = '99999'", u"1234", u"1234", 0},
        CounterCase{"OursWasReset", u"DELETE FROM NUMERATORE_CLIENTI", u"1234", u"1234", 0},
        CounterCase{"NotANumberIsRefused", u"UPDATE NUMERATORE_CLIENTI SET ULTIMO_NUMERO = '77'", u"A12", u"77", 1}),
    [](const ::testing::TestParamInfo<CounterCase> &info) { return std::string(info.param.name); });

TEST_F(LegacyImport, ACancelHalfWayLeavesNothingImported)
{
    // The same collision as in the full import, so our row is there to survive the cancel.
    testDb.exec(u"INSERT INTO CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) VALUES ('00003', 'Nostro')"_s);
    TfrmSQLConfig &w = connectedWindow();
    // Customers, vehicles and tyre sets are copied when the movements start.
    const auto cancelling =
        QObject::connect(testsupport::part<QProgressBar>(w, u"importProgress"_s), &QProgressBar::valueChanged, &w, [&] {
            // Cancels once the movements start, after customers, vehicles and tyre sets have been
            // copied; the visibility check keeps it to one click.
            if (testsupport::part<QLabel>(w, u"importStatus"_s)->text().startsWith(u"Importazione CAMBIO_GOMME"_s)
                && !testsupport::part<QPushButton>(w, u"cancelImport"_s)->isHidden())
                testsupport::part<QPushButton>(w, u"cancelImport"_s)->click();
        });
    testsupport::part<QPushButton>(w, u"btImportAll"_s)->click();

    EXPECT_EQ(testsupport::part<QLabel>(w, u"importStatus"_s)->text(),
              u"Importazione annullata: nessun dato importato"_s);
    // Only our own customer remains; the copied customers went with the cancel.
    EXPECT_EQ(count(u"CLIENTI"_s), 1);
    EXPECT_EQ(count(u"VEICOLI"_s), 0);
    EXPECT_EQ(count(u"GOMME"_s), 0);
    EXPECT_EQ(count(u"CAMBIO_GOMME"_s), 0);
    // The counter holds "0", not the source's value.
    EXPECT_EQ(testDb.value(u"SELECT ULTIMO_NUMERO FROM NUMERATORE_CLIENTI"_s).toString(), u"0"_s);
    // After a cancel the import button is enabled again and the cancel button hidden.
    EXPECT_TRUE(testsupport::part<QPushButton>(w, u"btImportAll"_s)->isEnabled());
    EXPECT_TRUE(testsupport::part<QPushButton>(w, u"cancelImport"_s)->isHidden());

    // The next run copies everything.
    QObject::disconnect(cancelling);
    // With the cancelling slot gone, the same window copies everything.
    testsupport::part<QPushButton>(w, u"btImportAll"_s)->click();
    EXPECT_EQ(count(u"GOMME"_s), 101);
    EXPECT_EQ(count(u"AGD_EVENTS"_s), 2);
}

TEST_F(LegacyImport, ClosingTheWindowDuringACopyCancelsItAndCloses)
{
    TfrmSQLConfig &w = connectedWindow();
    w.show();
    // Closes the window from inside the progress signal once the vehicles start, that is during a
    // copy.
    QObject::connect(testsupport::part<QProgressBar>(w, u"importProgress"_s), &QProgressBar::valueChanged, &w, [&] {
        if (testsupport::part<QLabel>(w, u"importStatus"_s)->text().startsWith(u"Importazione VEICOLI"_s)
            && w.isVisible())
            w.close();
    });
    testsupport::part<QPushButton>(w, u"btImportAll"_s)->click();
    EXPECT_FALSE(w.isVisible());
    // Customers, copied before the vehicles, are gone as well.
    EXPECT_EQ(count(u"CLIENTI"_s), 0);
    EXPECT_EQ(count(u"VEICOLI"_s), 0);
}

TEST_F(LegacyImport, AnEmptySourceTableImportsNothing)
{
    // The source table is emptied before the window connects.
    source->exec(u"DELETE FROM CATEGORIA"_s);
    TfrmSQLConfig &w = connectedWindow();
    w.ImportTable(3);
    EXPECT_EQ(count(u"CATEGORIA"_s), 0);
    // An empty table is no error: no error box, and the usual end message.
    EXPECT_TRUE(testsupport::part<QGroupBox>(w, u"gbErrors"_s)->isHidden());
    EXPECT_EQ(testsupport::part<QLabel>(w, u"importStatus"_s)->text(), u"Importazione terminata"_s);
}

} // namespace
