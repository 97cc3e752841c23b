// The seasonal change-over window against a real database: the swap and its
// questions, a stored set created on the way, refusals, the stock operations,
// the caption rule, the plate box, and a change-over that survives a kill.
#include "tests/tyre_sets/TyreFixture.h"

#include "customers/CambioGommeU.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "customers/NotePneumaticoU.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "printing/PrintUtilU.h"
#include "tests/support/CutTexts.h"
#include "tests/support/UserInput.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// The question texts the window is expected to show. They are compared word for word with what the
// scripted dialogs recorded.
const QString kConfirmQuestion = u"Confemare il cambio gomme?"_s;
const QString
    kNewStoredSetQuestion = u"Non esistono a stock gomme per il veicolo selezionato. Caricare un nuovo treno gomme?"_s;
const QString kLabelsQuestion = u"Cambio eseguito! Stampare le etichette delle gomme smontate?"_s;
const QString kCertificateQuestion = u"Stampare il certificato di presa in carico gomme?"_s;
// The plate whose vehicle and customer the fixture provides. Several SQL strings below also spell
// it out literally, so changing it means changing those too.
const QString kPlate = u"AB123CD"_s;

} // namespace

// Adds helpers that open the change-over window and read the database through committed queries,
// so each check sees only what has been committed.
class ChangeOverTest : public TyreTest
{
protected:
    // Shows the window and then loads the plate into it. The caller owns the window, which is
    // destroyed when the pointer goes.
    std::unique_ptr<TfrmCambioGomme> open(const QString &plate)
    {
        auto w = std::make_unique<TfrmCambioGomme>(context());
        w->show();
        w->ImpostaTarga(plate);
        return w;
    }
    // Flags of a set as another workstation reads them: "<plate>/<stock><mounted>".
    QString state(int id)
    {
        // For example, a stored, unmounted set on the plate reads "AB123CD/SN", and a disposed set
        // with no plate reads "-/NN/D". "/U" is added when DATA_USATO is set.
        return committed(u"select coalesce(TARGA, '-') || '/' || coalesce(FLG_STOCK, '') || coalesce(FLG_MONTATE, '')"
                         " || trim(iif(DATA_USATO is null, '', '/U')) || trim(iif(DATA_SMALTIMENTO is null, '', '/D'))"
                         " from GOMME where ID_TRENO_GOMMA = :id"_s,
                         {{u"id"_s, id}})
            .toString();
    }
    // Reads a single integer, such as a count(*), from committed data.
    int count(const QString &sql) { return committed(sql).toInt(); }
    void openMovement(int id, const QString &plate)
    {
        // Writes an open mounting record with a fixed time and no removal, so a later change-over
        // has a movement to close. The edDataMontMontate field shows this date as 10/04/2026.
        testDb.exec(u"insert into CAMBIO_GOMME (ID_TRENO_GOMMA, TARGA, DATA_MONTAGGIO, SMALTITE)"
                    " values (:id, :targa, '2026-04-10 09:30:00', 'N')"_s,
                    {{u"id"_s, id}, {u"targa"_s, plate}});
    }
};

// ---- the whole road ----------------------------------------------------------------------

TEST_F(ChangeOverTest, ConfirmedChangeSwapsClosesAndOpensMovementsAndEndsInTheEditorOnTheRemovedSet)
{
    // The summer set is mounted and the winter set stored on the same plate. The summer set gets
    // an open movement so that its closing can be checked.
    const int summer = mounted(kPlate, u"EST"_s);
    const int winter = stored(kPlate, u"INV"_s);
    openMovement(summer, kPlate);
    auto w = open(kPlate);
    EXPECT_EQ(part<QComboBox>(*w, u"cbTarga"_s)->currentText(), kPlate);
    EXPECT_EQ(part<QLineEdit>(*w, u"edRagioneSociale"_s)->text(), u"Rossi"_s);
    // fetchAll makes recordCount count every vehicle of the customer, not only the rows fetched so
    // far.
    part<db::DataSet>(*w, u"qryVeicoliCliente"_s)->fetchAll();
    // The fixture gives this customer two vehicles: this plate and another one.
    EXPECT_EQ(part<db::DataSet>(*w, u"qryVeicoliCliente"_s)->recordCount(), 2);
    EXPECT_EQ(w->mountedSetId(), summer);
    EXPECT_EQ(w->storedSetId(), winter);
    // The caption names the type that would go on: with summer tyres mounted, it offers winter
    // ones.
    EXPECT_EQ(part<QPushButton>(*w, u"btnCambioGomme"_s)->text(), u"MONTA INVERNALI"_s);
    EXPECT_TRUE(part<QPushButton>(*w, u"btnCambioGomme"_s)->isEnabled());
    EXPECT_EQ(part<QLineEdit>(*w, u"edDataMontMontate"_s)->text(), u"10/04/2026"_s);
    EXPECT_TRUE(part<QLineEdit>(*w, u"edDataSmontMontate"_s)->text().isEmpty());

    // Answers are consumed in the order the questions appear: Yes to the confirmation, then No to
    // the labels and No to the certificate.
    for (auto a : {QMessageBox::Yes, QMessageBox::No, QMessageBox::No})
        rovenzia::Dialogs::queueAnswer(a);
    int editorKey = 0;
    bool locationsEditable = false;
    // After the questions, the window opens the set editor modally. The script reads it and
    // cancels it so that the click can return.
    ModalScript script;
    script.then<TfrmDettaglioTrenoGomme>([&](TfrmDettaglioTrenoGomme &editor) {
        editorKey = editor.IdTreno();
        locationsEditable = part<QLineEdit>(editor, u"teUbicazione"_s)->isEnabled();
        part<QPushButton>(editor, u"btnAnnulla"_s)->click();
    });
    part<QPushButton>(*w, u"btnCambioGomme"_s)->click();

    // Exactly three messages are expected; a fourth would be an extra question or an error after
    // the swap. On failure, all the texts are printed.
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 3) << shownTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(shownTexts(), (QStringList{kConfirmQuestion, kLabelsQuestion, kCertificateQuestion}));
    EXPECT_EQ(rovenzia::Dialogs::shownMessages()[0].caption, u"Cambio gomme"_s);
    EXPECT_EQ(rovenzia::Dialogs::shownMessages()[1].caption, u"Cambio eseguito - Stampa etichette"_s);
    EXPECT_EQ(rovenzia::Dialogs::shownMessages()[2].caption, u"Cambio eseguito - Stampa certificato"_s);
    EXPECT_EQ(script.done(), 1);
    EXPECT_EQ(editorKey, summer); // the removed set, now stored
    EXPECT_TRUE(locationsEditable);

    // Committed: another workstation sees the swap.
    EXPECT_EQ(state(summer), kPlate + u"/SN"_s);
    // "/NS" means not in stock and mounted.
    EXPECT_EQ(state(winter), kPlate + u"/NS"_s);
    // The vehicle's tyre type follows the set that is now mounted.
    EXPECT_EQ(committed(u"select COD_TIPO_GOMME from VEICOLI where TARGA = 'AB123CD'"_s).toString(), u"INV"_s);
    // The old movement keeps its mounting time and is closed today, and exactly one new open
    // movement starts today for the winter set.
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = %1 and DATA_MONTAGGIO ="
                    " '2026-04-10 09:30:00' and cast(DATA_SMONTAGGIO as date) = current_date"_s.arg(summer)),
              1);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = %1 and"
                    " cast(DATA_MONTAGGIO as date) = current_date and DATA_SMONTAGGIO is null"_s.arg(winter)),
              1);

    // The window shows the new state.
    EXPECT_EQ(w->mountedSetId(), winter);
    // The ids swap inside the same window without reopening it.
    EXPECT_EQ(w->storedSetId(), summer);
    EXPECT_EQ(part<QPushButton>(*w, u"btnCambioGomme"_s)->text(), u"MONTA ESTIVE"_s);
    // The removal date now shows on the stored panel, and a mounting date on the mounted one.
    EXPECT_FALSE(part<QLineEdit>(*w, u"edDataSmontStock"_s)->text().isEmpty());
    EXPECT_FALSE(part<QLineEdit>(*w, u"edDataMontMontate"_s)->text().isEmpty());
}

TEST_F(ChangeOverTest, LabelsOfTheRemovedSetAndTheCertificateOfThePlateShownAtConfirmation)
{
    const QString templ = u"etichettaStock_ZPL.txt"_s;
    // The test runs only where a ZPL label template is installed in the templates folder.
    if (!QFile::exists(TemplatesFolder() + templ))
        GTEST_SKIP() << "no label template in the templates folder";
    context().setSetting(rovenzia::settings::LabelTemplate, templ);
    context().setSetting(rovenzia::settings::LabelsOnA4, u"0"_s);
    // With DEBUG STAMPA set to 1, labels go to debug_spool.txt in the documents folder instead of
    // a printer, and the test reads that file back.
    WriteSetting(u"DEBUG STAMPA"_s, u"1"_s);
    // The documents folder is created first, because both the spool file and the certificate are
    // written there.
    QDir().mkpath(DocumentsFolder());

    const int summer = mounted(kPlate, u"EST"_s);
    const int winter = stored(kPlate, u"INV"_s);
    Q_UNUSED(winter);
    auto w = open(kPlate);
    for (auto a : {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes})
        rovenzia::Dialogs::queueAnswer(a);
    ModalScript script;
    script.then<TfrmDettaglioTrenoGomme>(
        [](TfrmDettaglioTrenoGomme &editor) { part<QPushButton>(editor, u"btnAnnulla"_s)->click(); });
    part<QPushButton>(*w, u"btnCambioGomme"_s)->click();
    EXPECT_EQ(shownTexts(), (QStringList{kConfirmQuestion, kLabelsQuestion, kCertificateQuestion}));

    QFile labels(DocumentsFolder() + u"debug_spool.txt"_s);
    ASSERT_TRUE(labels.open(QIODevice::ReadOnly));
    const QByteArray text = labels.readAll();
    // ^XA opens a ZPL label. The type checks that follow show the labels belong to the removed
    // summer set, not the mounted winter one.
    EXPECT_EQ(text.count("^XA"), 4); // one label per wheel of the removed set
    EXPECT_TRUE(text.contains("EST"));
    EXPECT_FALSE(text.contains("INV"));

    // The certificate PDF is named after the plate and recorded exactly once in openedDocuments.
    ASSERT_EQ(openedDocuments.size(), 1);
    EXPECT_TRUE(openedDocuments[0].endsWith(u"certificato_AB123CD.pdf"_s)) << openedDocuments[0].toStdString();
    EXPECT_TRUE(QFile::exists(openedDocuments[0]));
    EXPECT_EQ(script.done(), 1);
    EXPECT_EQ(state(summer), kPlate + u"/SN"_s);
}

// ---- printing that fails after the swap ------------------------------------------------------

struct PrintFailureCase
{
    // The case name, used by PrintTo and as the test's suffix.
    const char *name;
    bool labels;           // answer to the labels question
    bool debugFile;        // labels go to the debug file (else to the printer "Zebra", which does not exist)
    bool blockFolder;      // a file where the documents folder should be
    bool blockCertificate; // a folder where the certificate should be written
    QString error;         // {docs}: the documents folder; {cert}: the certificate's path
    // Labels that fail stop before the certificate question, so this is true only in the case
    // where the labels were declined.
    bool certificateAsked;
};

// gtest prints the case name instead of the struct's raw bytes.
void PrintTo(const PrintFailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChangeOverPrintFailure : public ChangeOverTest, public ::testing::WithParamInterface<PrintFailureCase>
{
};

// The swap is committed before anything is printed: a print that fails shows
// its message and stops there, with no further question and no editor.
TEST_P(ChangeOverPrintFailure, ShowsTheMessageSkipsTheRestAndKeepsTheSwap)
{
    const PrintFailureCase &c = GetParam();
    const QString templ = u"etichettaStock_ZPL.txt"_s;
    if (!QFile::exists(TemplatesFolder() + templ))
        GTEST_SKIP() << "no label template in the templates folder";
    context().setSetting(rovenzia::settings::LabelTemplate, templ);
    context().setSetting(rovenzia::settings::LabelsOnA4, u"0"_s);
    // A printer name that does not exist, so printing to it fails unless labels go to the debug
    // file.
    context().setSetting(rovenzia::settings::Printer, u"Zebra"_s);
    WriteSetting(u"DEBUG STAMPA"_s, c.debugFile ? u"1"_s : u"0"_s);
    // cleanPath drops the trailing separator, so the folder path can be used as a file name below.
    const QString documents = QDir::cleanPath(DocumentsFolder());
    const QString certificate = DocumentsFolder() + u"certificato_AB123CD.pdf"_s;
    // A plain file in place of the documents folder makes the debug spool file impossible to
    // write.
    if (c.blockFolder) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(documents).absolutePath()));
        QFile blocker(documents);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    if (c.blockCertificate) {
        // mkpath on the certificate's own path creates a folder with that name, so the PDF cannot
        // be written over it.
        ASSERT_TRUE(QDir().mkpath(certificate));
    }

    const int summer = mounted(kPlate, u"EST"_s);
    const int winter = stored(kPlate, u"INV"_s);
    auto w = open(kPlate);
    // The middle answer depends on the case. The last Yes goes to the certificate question if that
    // question is asked.
    for (auto a : {QMessageBox::Yes, c.labels ? QMessageBox::Yes : QMessageBox::No, QMessageBox::Yes})
        rovenzia::Dialogs::queueAnswer(a);
    ModalScript script;
    script.then<TfrmDettaglioTrenoGomme>(
        [](TfrmDettaglioTrenoGomme &editor) { part<QPushButton>(editor, u"btnAnnulla"_s)->click(); });
    QTest::mouseClick(part<QPushButton>(*w, u"btnCambioGomme"_s), Qt::LeftButton);

    QStringList expected{kConfirmQuestion, kLabelsQuestion};
    if (c.certificateAsked)
        expected << kCertificateQuestion;
    // The placeholders are filled before comparing: {docs} with the debug file name, {cert} with
    // the certificate path.
    expected << QString(c.error).replace(u"{docs}"_s, StockLabels::debugFileName()).replace(u"{cert}"_s, certificate);
    EXPECT_EQ(shownTexts(), expected);
    EXPECT_EQ(rovenzia::Dialogs::shownMessages().constLast().kind, rovenzia::Dialogs::Kind::Error);
    EXPECT_EQ(script.done(), 0) << "the stored set opened after a failed print";
    EXPECT_TRUE(openedDocuments.isEmpty());
    // A wait cursor set during printing must be cleared even when printing fails.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The swap stays committed whatever happened to the printing.
    EXPECT_EQ(state(summer), kPlate + u"/SN"_s);
    EXPECT_EQ(state(winter), kPlate + u"/NS"_s);
    EXPECT_EQ(w->mountedSetId(), winter) << "the window shows the swap";
    EXPECT_EQ(w->storedSetId(), summer);
}

// Three failures: a missing printer, an unwritable debug file, and a folder where the certificate
// goes. Each case's name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Print, ChangeOverPrintFailure,
    ::testing::Values(PrintFailureCase{"NoPrinter", true, false, false, false,
                                       u"La stampante \"Zebra\" non è disponibile."_s, false},
                      PrintFailureCase{"DebugFileNotWritable", true, true, true, false,
                                       u"Impossibile scrivere il file \"{docs}\"."_s, false},
                      PrintFailureCase{"CertificateNotWritable", false, false, false, true,
                                       u"Impossibile cancellare il file \"{cert}\": potrebbe essere in uso!"_s, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- answers that change nothing -----------------------------------------------------------

struct NoCase
{
    const char *name;
    bool withStoredSet;
    QList<QMessageBox::StandardButton> answers;
    bool editorOpens; // the new-set editor, cancelled
    // The exact questions shown, in order.
    QStringList questions;
};

// Readable case names in test listings.
void PrintTo(const NoCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChangeOverNo : public ChangeOverTest, public ::testing::WithParamInterface<NoCase>
{
};

TEST_P(ChangeOverNo, ChangesNothing)
{
    const NoCase c = GetParam();
    const int summer = mounted(kPlate, u"EST"_s);
    // -1 stands for no stored set, the same value storedSetId returns.
    const int winter = c.withStoredSet ? stored(kPlate, u"INV"_s) : -1;
    auto w = open(kPlate);
    for (auto a : c.answers)
        rovenzia::Dialogs::queueAnswer(a);
    ModalScript script;
    script.then<TfrmDettaglioTrenoGomme>(
        [](TfrmDettaglioTrenoGomme &editor) { part<QPushButton>(editor, u"btnAnnulla"_s)->click(); });
    part<QPushButton>(*w, u"btnCambioGomme"_s)->click();
    EXPECT_EQ(shownTexts(), c.questions);
    EXPECT_EQ(script.done(), c.editorOpens ? 1 : 0);
    // The mounted set stays mounted and the stored set stays stored. No movement is written, and
    // the vehicle keeps its summer type.
    EXPECT_EQ(state(summer), kPlate + u"/NS"_s);
    if (winter != -1) {
        EXPECT_EQ(state(winter), kPlate + u"/SN"_s);
    }
    // Cancelling the new-set editor must not leave a new GOMME row behind.
    EXPECT_EQ(count(u"select count(*) from GOMME"_s), c.withStoredSet ? 2 : 1);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME"_s), 0);
    EXPECT_EQ(committed(u"select COD_TIPO_GOMME from VEICOLI where TARGA = 'AB123CD'"_s).toString(), u"EST"_s);
    EXPECT_EQ(w->mountedSetId(), summer);
    EXPECT_EQ(w->storedSetId(), winter);
}

// No at the confirmation stops at once. Without a stored set, a second question offers to create
// one, and refusing it or cancelling its editor also changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeOverNo,
    ::testing::Values(NoCase{"NoToTheConfirmation", true, {QMessageBox::No}, false, {kConfirmQuestion}},
                      NoCase{"NoToANewStoredSet",
                             false,
                             {QMessageBox::Yes, QMessageBox::No},
                             false,
                             {kConfirmQuestion, kNewStoredSetQuestion}},
                      NoCase{"NewStoredSetEditorCancelled",
                             false,
                             {QMessageBox::Yes, QMessageBox::Yes},
                             true,
                             {kConfirmQuestion, kNewStoredSetQuestion}}),
    [](const ::testing::TestParamInfo<NoCase> &info) { return std::string(info.param.name); });

// ---- a stored set created on the way --------------------------------------------------------

TEST_F(ChangeOverTest, NewStoredSetCreatedDuringTheChangeIsTheOneSwappedIn)
{
    const int summer = mounted(kPlate, u"EST"_s);
    auto w = open(kPlate);
    // With no stored set, the window reports -1.
    EXPECT_EQ(w->storedSetId(), -1);
    // Yes to the confirmation, Yes to a new stored set, then No to the labels and No to the
    // certificate.
    for (auto a : {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No, QMessageBox::No})
        rovenzia::Dialogs::queueAnswer(a);
    int createdKey = 0, finalKey = 0;
    QStringList presets;
    ModalScript script;
    // The first editor is the new-set editor. Its presets are read, one depth and a location are
    // filled in, and OK saves it. IdTreno is read after OK so that it holds the new key.
    script.then<TfrmDettaglioTrenoGomme>([&](TfrmDettaglioTrenoGomme &editor) {
        presets = {part<QLineEdit>(editor, u"teTarga"_s)->text(),
                   part<QComboBox>(editor, u"cbTipoGomme"_s)->currentData().toString(),
                   part<QComboBox>(editor, u"cbLarghezza"_s)->currentData().toString(),
                   part<QComboBox>(editor, u"cbAltezza"_s)->currentData().toString(),
                   part<QComboBox>(editor, u"cbRaggio"_s)->currentData().toString(),
                   part<QComboBox>(editor, u"cbCategoria"_s)->currentData().toString(),
                   part<QCheckBox>(editor, u"chkStock"_s)->isChecked() ? u"stock"_s : u"mounted"_s};
        part<QDoubleSpinBox>(editor, u"battAntSX"_s)->setValue(8.0);
        part<QLineEdit>(editor, u"teUbicazione"_s)->setText(u"C-3"_s);
        part<QPushButton>(editor, u"btnOk"_s)->click();
        createdKey = editor.IdTreno();
    });
    // The second editor opens on the set just removed, as after any change-over.
    script.then<TfrmDettaglioTrenoGomme>([&](TfrmDettaglioTrenoGomme &editor) {
        finalKey = editor.IdTreno();
        part<QPushButton>(editor, u"btnAnnulla"_s)->click();
    });
    part<QPushButton>(*w, u"btnCambioGomme"_s)->click();

    EXPECT_EQ(shownTexts(),
              (QStringList{kConfirmQuestion, kNewStoredSetQuestion, kLabelsQuestion, kCertificateQuestion}));
    // The new set is preset with this plate, the type opposite to the mounted summer one, and the
    // stock flag.
    EXPECT_EQ(presets, (QStringList{kPlate, u"INV"_s, u"205"_s, u"55"_s, u"16"_s, u"91V"_s, u"stock"_s}));
    ASSERT_EQ(script.done(), 2);
    // The created set is the newest row: its key is above the mounted set's and equals the table's
    // maximum.
    EXPECT_GT(createdKey, summer);
    EXPECT_EQ(committed(u"select max(ID_TRENO_GOMMA) from GOMME"_s).toInt(), createdKey);
    // The new set was swapped straight in. It is mounted with an open movement, while the summer
    // set goes to stock.
    EXPECT_EQ(state(createdKey), kPlate + u"/NS"_s);
    EXPECT_EQ(state(summer), kPlate + u"/SN"_s);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = %1 and DATA_MONTAGGIO is not null"_s.arg(
                  createdKey)),
              1);
    EXPECT_EQ(finalKey, summer);
    EXPECT_EQ(w->mountedSetId(), createdKey);
}

// ---- refusals -------------------------------------------------------------------------------

TEST_F(ChangeOverTest, ARefusingProcedureShowsItsMessageAndChangesNothing)
{
    const int summer = mounted(kPlate, u"EST"_s);
    const int winter = stored(kPlate, u"INV"_s);
    auto w = open(kPlate);
    // Another workstation disposes of the stored set while this one shows it.
    {
        auto other = testDb.secondConnection();
        // SMALTISCI_GOMME clears the plate, both flags, and sets a disposal date, which state
        // reads as "-/NN/D". The block ends the second connection.
        other->execute(u"execute procedure SMALTISCI_GOMME(%1)"_s.arg(winter));
    }
    // Movements are counted after the disposal, so anything the procedure wrote is not mistaken
    // for a change-over.
    const int movements = count(u"select count(*) from CAMBIO_GOMME"_s);
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes); // would go to the labels question
    ModalScript script;
    script.then<TfrmDettaglioTrenoGomme>(
        [](TfrmDettaglioTrenoGomme &editor) { part<QPushButton>(editor, u"btnAnnulla"_s)->click(); });
    part<QPushButton>(*w, u"btnCambioGomme"_s)->click();

    const auto &shown = rovenzia::Dialogs::shownMessages();
    ASSERT_EQ(shown.size(), 2) << shownTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(shown[0].text, kConfirmQuestion);
    EXPECT_EQ(shown[1].kind, rovenzia::Dialogs::Kind::Error);
    // The change-over refuses a stored set that no longer belongs to the plate. Its message is
    // shown as an error and names the set's id.
    EXPECT_EQ(shown[1].text, u"Cambio gomme: il treno a stock (%1) non appartiene al veicolo AB123CD"_s.arg(winter));
    // No editor opens after the refusal.
    EXPECT_EQ(script.done(), 0);
    EXPECT_EQ(state(summer), kPlate + u"/NS"_s);
    EXPECT_EQ(state(winter), u"-/NN/D"_s);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME"_s), movements);
}

TEST_F(ChangeOverTest, AStaleEditWritesOnlyItsOwnColumnsAndKeepsAnotherWorkstationsWork)
{
    mounted(kPlate, u"EST"_s);
    const int winter = stored(kPlate, u"INV"_s);
    // The editor loads the stored set before another connection disposes of it, so the editor
    // holds stale values.
    TfrmDettaglioTrenoGomme editor(context());
    editor.CaricaTreno(winter);
    editor.show();
    {
        auto other = testDb.secondConnection();
        other->execute(u"execute procedure SMALTISCI_GOMME(%1)"_s.arg(winter));
    }
    // Only the rear-right depth is changed.
    part<QDoubleSpinBox>(editor, u"battPostDX"_s)->setValue(1.5);
    part<QPushButton>(editor, u"btnOk"_s)->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(state(winter), u"-/NN/D"_s); // the disposal stays
    // The edited column is written while the disposal's columns keep the other connection's
    // values, so the save writes only what was changed.
    EXPECT_DOUBLE_EQ(committed(u"select BATTI_DX_POST from GOMME where ID_TRENO_GOMMA = %1"_s.arg(winter)).toDouble(),
                     1.5);
}

// ---- stock operations and the compatible list ------------------------------------------------

struct StockCase
{
    const char *name;
    // The objectName of the button that is clicked.
    const char *button;
    // The answer queued for the button's question. NoButton means no answer is queued.
    QMessageBox::StandardButton answer;
    bool storedSet;         // the plate has a stored set (else a free set exists)
    QString expectedState;  // of the set acted on
    QString expectedListed; // its NUOVO_USATO in the compatible list, "" when absent
    bool stillStored;       // the window still shows a stored set
};

// Readable case names in test listings.
void PrintTo(const StockCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChangeOverStock : public ChangeOverTest, public ::testing::WithParamInterface<StockCase>
{
};

TEST_P(ChangeOverStock, StateAndCompatibleList)
{
    const StockCase c = GetParam();
    mounted(kPlate, u"EST"_s);
    // A winter stock set, either on the plate or free, depending on the case.
    Set s;
    s.tyreType = u"INV"_s;
    s.stock = u"S"_s;
    if (c.storedSet)
        s.plate = kPlate;
    const int set = addSet(s);
    auto w = open(kPlate);
    // A free winter set shows as new in the compatible list and can be attached.
    if (!c.storedSet) {
        ASSERT_TRUE(part<QPushButton>(*w, u"btnAssociaGomme"_s)->isEnabled());
        ASSERT_EQ(part<db::DataSet>(*w, u"qryGommeCompatibili"_s)->fieldByName(u"NUOVO_USATO"_s).asString(), u"N"_s);
    }
    if (c.answer != QMessageBox::NoButton)
        rovenzia::Dialogs::queueAnswer(c.answer);
    w->findChild<QPushButton *>(QString::fromUtf8(c.button))->click();

    EXPECT_EQ(state(set), c.expectedState);
    QString listed;
    // locate moves the list's current row to the set, but only if the list is open and contains
    // it.
    if (part<db::DataSet>(*w, u"qryGommeCompatibili"_s)->isActive()
        && part<db::DataSet>(*w, u"qryGommeCompatibili"_s)->locate(u"ID_TRENO_GOMMA"_s, set))
        listed = part<db::DataSet>(*w, u"qryGommeCompatibili"_s)->fieldByName(u"NUOVO_USATO"_s).asString();
    EXPECT_EQ(listed, c.expectedListed);
    // The attach button is enabled only while the current row is a listed set.
    EXPECT_EQ(part<QPushButton>(*w, u"btnAssociaGomme"_s)->isEnabled(), !c.expectedListed.isEmpty());
    EXPECT_EQ(w->storedSetId() != -1, c.stillStored);
    // Adding a stored set is possible only when there is none.
    EXPECT_EQ(part<QPushButton>(*w, u"btnInsertStock"_s)->isEnabled(), !c.stillStored);
    if (c.stillStored) {
        EXPECT_EQ(w->storedSetId(), set);
    }
}

// Moving a set to used frees it and lists it as used. Disposal removes it from the list. Answering
// No leaves it stored. Attaching a free set puts it on the plate as stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeOverStock,
    ::testing::Values(
        StockCase{"MoveToUsed", "btnSpostaUsato", QMessageBox::Yes, true, u"-/SN/U"_s, u"U"_s, false},
        StockCase{"MoveToUsedAnsweredNo", "btnSpostaUsato", QMessageBox::No, true, kPlate + u"/SN"_s, {}, true},
        StockCase{"Disposal", "btnSmaltimento", QMessageBox::Yes, true, u"-/NN/D"_s, {}, false},
        StockCase{"DisposalAnsweredNo", "btnSmaltimento", QMessageBox::No, true, kPlate + u"/SN"_s, {}, true},
        StockCase{"AttachFreeSet", "btnAssociaGomme", QMessageBox::NoButton, false, kPlate + u"/SN"_s, {}, true}),
    [](const ::testing::TestParamInfo<StockCase> &info) { return std::string(info.param.name); });

TEST_F(ChangeOverTest, UsedAndDisposedSetsInTheCompatibleList)
{
    mounted(kPlate, u"EST"_s);
    // Creates a free stock set of the given type and width. A plate can be passed; the emptyPlate
    // case passes an empty string instead of the default null one.
    auto free = [this](const QString &tyreType, const QString &w, const QString &plate = QString()) {
        Set s;
        s.tyreType = tyreType;
        s.stock = u"S"_s;
        s.width = w;
        s.plate = plate;
        return addSet(s);
    };
    const int sameType = free(u"EST"_s, u"205"_s);
    const int otherType = free(u"INV"_s, u"205"_s);
    const int otherSize = free(u"INV"_s, u"225"_s);
    const int emptyPlate = free(u"INV"_s, u"205"_s, u""_s);
    const int used = free(u"INV"_s, u"205"_s);
    const int disposed = free(u"INV"_s, u"205"_s);
    // The used and disposed marks are written straight into the table, before the window opens.
    testDb.exec(u"update GOMME set DATA_USATO = current_timestamp where ID_TRENO_GOMMA = %1"_s.arg(used));
    testDb.exec(u"update GOMME set DATA_SMALTIMENTO = current_timestamp where ID_TRENO_GOMMA = %1"_s.arg(disposed));
    auto w = open(kPlate);
    QMap<int, QString> listed;
    db::DataSet *list = part<db::DataSet>(*w, u"qryGommeCompatibili"_s);
    // fetchAll reads every row before the loop uses recordCount.
    list->fetchAll();
    for (int r = 0; r < list->recordCount(); ++r)
        listed.insert(list->valueAt(r, u"ID_TRENO_GOMMA"_s).toInt(), list->valueAt(r, u"NUOVO_USATO"_s).toString());
    // Both types and the empty-plate set appear as new, and the used set as used. The set of
    // another width and the disposed set are absent.
    const QMap<int, QString> expected{{sameType, u"N"_s}, {otherType, u"N"_s}, {emptyPlate, u"N"_s}, {used, u"U"_s}};
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(listed.contains(otherSize));
    // Column 3 of the grid is the new/used column.
    EXPECT_EQ(part<db::DataSetGrid>(*w, u"DBAdvGrid1"_s)->model()->headerData(3, Qt::Horizontal).toString(),
              u"Nuovo / Usato"_s);
}

// ---- the change button's caption ---------------------------------------------------------------

TEST_F(ChangeOverTest, CaptionFollowsTheMountedType)
{
    struct Case
    {
        QString plate, tyreType, caption;
        bool enabled;
    };
    // Three more vehicles of the same customer, for the empty, lower-case and unknown type cases.
    testDb.exec(u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('P2', '00001')"_s);
    testDb.exec(u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('P3', '00001')"_s);
    testDb.exec(u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('P4', '00001')"_s);
    // Only INV mounted gives "MONTA ESTIVE". EST, an empty type, lower-case "inv" and "X" all give
    // "MONTA INVERNALI". A plate with no mounted set gives "MONTA GOMME", with the change disabled
    // and inserting a mounted set enabled.
    const Case cases[] = {
        {kPlate, u"INV"_s, u"MONTA ESTIVE"_s, true},   {u"ZZ999ZZ"_s, u"EST"_s, u"MONTA INVERNALI"_s, true},
        {u"P2"_s, u""_s, u"MONTA INVERNALI"_s, true},  {u"P3"_s, u"inv"_s, u"MONTA INVERNALI"_s, true},
        {u"P4"_s, u"X"_s, u"MONTA INVERNALI"_s, true}, {u"AB'12"_s, QString(), u"MONTA GOMME"_s, false},
    };
    // A null type means no mounted set is created for that plate.
    for (const Case &c : cases)
        if (!c.tyreType.isNull())
            mounted(c.plate, c.tyreType);
    auto w = open(kPlate);
    for (const Case &c : cases) {
        // All plates are switched on the same window, so each case also checks that the previous
        // plate's state is replaced.
        w->ImpostaTarga(c.plate);
        EXPECT_EQ(w->currentPlate(), c.plate);
        EXPECT_EQ(part<QPushButton>(*w, u"btnCambioGomme"_s)->text(), c.caption) << c.plate.toStdString();
        EXPECT_EQ(part<QPushButton>(*w, u"btnCambioGomme"_s)->isEnabled(), c.enabled);
        EXPECT_EQ(part<QPushButton>(*w, u"btnInsertMontate"_s)->isEnabled(), !c.enabled);
        EXPECT_EQ(part<QPushButton>(*w, u"btnNoteAntSX"_s)->isEnabled(), c.enabled);
        EXPECT_EQ(part<QPushButton>(*w, u"btnModificaMontate"_s)->isEnabled(), c.enabled);
        EXPECT_TRUE(part<QPushButton>(*w, u"btnInsertStock"_s)->isEnabled());
    }
    // The plate with an apostrophe still shows its customer.
    EXPECT_EQ(part<QLineEdit>(*w, u"edRagioneSociale"_s)->text(), u"D'Amico Trasporti"_s);
}

// ---- the plate box -----------------------------------------------------------------------------

TEST_F(ChangeOverTest, PlateBoxCompletesAndLoadsEveryChange)
{
    mounted(kPlate, u"EST"_s);
    // A partial, lower-case plate passed to ImpostaTarga is completed to ZZ999ZZ.
    auto w = open(u"zz9"_s);
    EXPECT_EQ(part<QComboBox>(*w, u"cbTarga"_s)->currentText(), u"ZZ999ZZ"_s);
    EXPECT_EQ(w->currentPlate(), u"ZZ999ZZ"_s);
    EXPECT_EQ(part<QLineEdit>(*w, u"edRagioneSociale"_s)->text(), u"Rossi"_s);

    // Typed text completes to the first plate that begins with it.
    part<QComboBox>(*w, u"cbTarga"_s)->lineEdit()->clear();
    // The line editor gets focus so that the key clicks reach it.
    part<QComboBox>(*w, u"cbTarga"_s)->lineEdit()->setFocus();
    QTest::keyClicks(part<QComboBox>(*w, u"cbTarga"_s)->lineEdit(), u"ab1"_s);
    EXPECT_EQ(part<QComboBox>(*w, u"cbTarga"_s)->currentText(), kPlate);
    EXPECT_EQ(w->currentPlate(), kPlate);
    EXPECT_EQ(part<QPushButton>(*w, u"btnCambioGomme"_s)->text(), u"MONTA INVERNALI"_s);

    // Emptying the box changes nothing.
    part<QComboBox>(*w, u"cbTarga"_s)->lineEdit()->selectAll();
    // Deleting the whole text keeps the last plate and its mounted set.
    QTest::keyClick(part<QComboBox>(*w, u"cbTarga"_s)->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(w->currentPlate(), kPlate);
    EXPECT_EQ(w->mountedSetId(),
              part<db::DataSet>(*w, u"dtGommeMontate"_s)->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger());

    // A text that is no plate: empty panels, nothing to change.
    QTest::keyClicks(part<QComboBox>(*w, u"cbTarga"_s)->lineEdit(), u"XY"_s);
    // No plate starts with "XY", so the typed text stays as it is and becomes the current plate.
    EXPECT_EQ(w->currentPlate(), u"XY"_s);
    EXPECT_TRUE(part<QLineEdit>(*w, u"edRagioneSociale"_s)->text().isEmpty());
    EXPECT_EQ(part<db::DataSetGrid>(*w, u"gridVeicoliCliente"_s)->model()->rowCount(), 0);
    EXPECT_EQ(part<QPushButton>(*w, u"btnCambioGomme"_s)->text(), u"MONTA GOMME"_s);
    EXPECT_FALSE(part<QPushButton>(*w, u"btnCambioGomme"_s)->isEnabled());
    EXPECT_TRUE(part<QPushButton>(*w, u"btnInsertMontate"_s)->isEnabled());
    EXPECT_TRUE(part<QPushButton>(*w, u"btnInsertStock"_s)->isEnabled());

    // A double click on a vehicle of the customer loads it.
    w->ImpostaTarga(kPlate);
    db::DataSet *vehicles = part<db::DataSet>(*w, u"qryVeicoliCliente"_s);
    // The customer's other vehicle is found in the list, clicked to select it, and then
    // double-clicked in the centre of its cell.
    ASSERT_TRUE(vehicles->locate(u"TARGA"_s, u"ZZ999ZZ"_s));
    auto *grid = part<db::DataSetGrid>(*w, u"gridVeicoliCliente"_s);
    // The grid's row comes from the dataset's record number.
    const QModelIndex vehicle = grid->model()->index(vehicles->recNo(), 0);
    testsupport::clickCell(grid, vehicle);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(vehicle).center());
    EXPECT_EQ(w->currentPlate(), u"ZZ999ZZ"_s);
}

// ---- a note on the mounted set ------------------------------------------------------------------

namespace {

// Opens a wheel's note, types `text` with the keyboard and confirms with OK.
void typeNote(QPushButton *noteButton, const QString &text)
{
    // Scripts the note dialog that the button opens: the text is typed key by key and OK is
    // clicked.
    ModalScript script;
    script.then<TfrmNotePneumatico>([&](TfrmNotePneumatico &note) {
        QTest::keyClicks(note.findChild<QPlainTextEdit *>(u"noteGomma"_s), text);
        QTest::mouseClick(note.findChild<QPushButton *>(u"btnOk"_s), Qt::LeftButton);
    });
    QTest::mouseClick(noteButton, Qt::LeftButton);
    // Exactly one note dialog must have opened.
    ASSERT_EQ(script.done(), 1);
}

// What the user does after confirming a wheel's note.
enum class Then { Reload, EditStoredSetOk, CloseBox, ChangeOver };
struct NoteCase
{
    const char *label;
    const char16_t *noteButton; // its objectName
    // The GOMME column where that wheel's note is stored.
    QString field;
    Then then;
};

} // namespace

TEST_F(ChangeOverTest, AConfirmedNoteIsSavedBeforeTheWindowReloadsOrCloses)
{
    const int summer = mounted(kPlate, u"EST"_s);
    stored(kPlate, u"INV"_s);
    // Each case uses a different wheel, so the saved column belongs to that case alone.
    const NoteCase cases[] = {
        {"refresh button", u"btnNoteAntSX", u"NOTE_SX_ANT"_s, Then::Reload},
        {"stored set modified with OK", u"btnNoteAntDX", u"NOTE_DX_ANT"_s, Then::EditStoredSetOk},
        {"close box", u"btnNotePostSX", u"NOTE_SX_POST"_s, Then::CloseBox},
        {"change-over", u"btnNotePostDX", u"NOTE_DX_POST"_s, Then::ChangeOver},
    };
    for (const NoteCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Messages from the previous case are cleared, and each case opens a fresh window.
        rovenzia::Dialogs::reset();
        auto w = open(kPlate);
        // The text includes the case label, so the value in each column is distinct.
        const QString text = u"Tallone segnato, "_s + QString::fromLatin1(c.label);
        typeNote(part<QPushButton>(*w, QString::fromUtf16(c.noteButton)), text);
        ModalScript script;
        switch (c.then) {
        case Then::Reload:
            QTest::mouseClick(part<QPushButton>(*w, u"btnRefresh"_s), Qt::LeftButton);
            break;
        case Then::EditStoredSetOk:
            script.then<TfrmDettaglioTrenoGomme>([](TfrmDettaglioTrenoGomme &editor) {
                QTest::mouseClick(part<QPushButton>(editor, u"btnOk"_s), Qt::LeftButton);
            });
            // Changing the stored set and confirming with OK makes the window reload after the
            // editor closes.
            QTest::mouseClick(part<QPushButton>(*w, u"btnModificaStock"_s), Qt::LeftButton);
            ASSERT_EQ(script.done(), 1);
            break;
        case Then::CloseBox:
            w->close();
            EXPECT_FALSE(w->isVisible());
            break;
        case Then::ChangeOver:
            // Yes to the confirmation and No to the labels and the certificate; the editor on the
            // removed set is then cancelled.
            for (auto a : {QMessageBox::Yes, QMessageBox::No, QMessageBox::No})
                rovenzia::Dialogs::queueAnswer(a);
            script.then<TfrmDettaglioTrenoGomme>(
                [](TfrmDettaglioTrenoGomme &editor) { part<QPushButton>(editor, u"btnAnnulla"_s)->click(); });
            QTest::mouseClick(part<QPushButton>(*w, u"btnCambioGomme"_s), Qt::LeftButton);
            EXPECT_EQ(state(summer), kPlate + u"/SN"_s);
            break;
        }
        // In every case the note must be committed, whatever the window did next.
        EXPECT_EQ(committed(u"select %1 from GOMME where ID_TRENO_GOMMA = %2"_s.arg(c.field).arg(summer)).toString(),
                  text);
        if (c.then == Then::Reload || c.then == Then::EditStoredSetOk) {
            // lblNoteAntSX is checked in both cases because the front-left note saved in the first
            // case stays in the database, so any reload shows it.
            EXPECT_FALSE(part<QLabel>(*w, u"lblNoteAntSX"_s)->isHidden()) << "the reloaded set shows its note";
        }
    }
}

TEST_F(ChangeOverTest, ARefusedSaveOfANoteShowsWhyAndKeepsTheNote)
{
    const int summer = mounted(kPlate, u"EST"_s);
    // One window serves both cases. The second case ends by closing it.
    auto w = open(kPlate);
    const NoteCase cases[] = {
        {"refresh button", u"btnNoteAntDX", u"NOTE_DX_ANT"_s, Then::Reload},
        {"close box", u"btnNotePostSX", u"NOTE_SX_POST"_s, Then::CloseBox},
    };
    for (const NoteCase &c : cases) {
        SCOPED_TRACE(c.label);
        rovenzia::Dialogs::reset();
        const QString text = QString::fromLatin1(c.label);
        // leave either closes the window or presses refresh, the two actions that save a pending
        // note here.
        auto leave = [&] {
            if (c.then == Then::CloseBox)
                w->close();
            else
                QTest::mouseClick(part<QPushButton>(*w, u"btnRefresh"_s), Qt::LeftButton);
        };
        {
            // Another workstation holds the set's row.
            auto other = testDb.secondConnection();
            // The update inside a unit of work holds the row until the block ends, when the change
            // is given up.
            db::UnitOfWork unit(*other);
            other->execute(u"update GOMME set UBICAZIONE = 'Z-1' where ID_TRENO_GOMMA = %1"_s.arg(summer));
            typeNote(part<QPushButton>(*w, QString::fromUtf16(c.noteButton)), text);
            leave();
            // The save fails on the held row. One message is shown, the window stays open on the
            // same plate, and the note stays in the dataset.
            EXPECT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->currentPlate(), kPlate);
            EXPECT_EQ(part<db::DataSet>(*w, u"dtGommeMontate"_s)->fieldByName(c.field).asString(), text);
        } // the other workstation gives up its change
        // With the row free again, the same action saves the note that was kept.
        leave();
        EXPECT_EQ(committed(u"select %1 from GOMME where ID_TRENO_GOMMA = %2"_s.arg(c.field).arg(summer)).toString(),
                  text);
    }
    // The close case's second leave closed the window, so it ends hidden.
    EXPECT_FALSE(w->isVisible());
}

// ---- a change-over that survives a kill ----------------------------------------------------------

// Run only as the child of the test below: performs a confirmed change-over
// on the database it is given, says so, and waits to be killed.
TEST(ChangeOverCrash, DISABLED_Child)
{
    // The database path comes from the parent through the environment, since the child has no
    // fixture.
    const QString path = qEnvironmentVariable("ROVENZIA_CRASH_DB");
    ASSERT_FALSE(path.isEmpty());
    // Scripted mode makes the queued answers stand in for real dialogs.
    rovenzia::Dialogs::setScripted(true);
    // The path is written to the setting that loadConnectionSettings then reads.
    WriteSetting(u"DatabaseName"_s, path);
    rovenzia::AppContext appContext;
    // A callable returning the local context, so the window is built the same way as in the
    // fixture.
    auto context = [&appContext]() -> rovenzia::AppContext & { return appContext; };
    appContext.loadConnectionSettings(QCoreApplication::applicationDirPath());
    appContext.connectDatabase();
    ASSERT_TRUE(appContext.isConnected());
    auto w = std::make_unique<TfrmCambioGomme>(context());
    w->show();
    w->ImpostaTarga(kPlate);
    for (auto a : {QMessageBox::Yes, QMessageBox::No, QMessageBox::No})
        rovenzia::Dialogs::queueAnswer(a);
    ModalScript script;
    script.then<TfrmDettaglioTrenoGomme>(
        [](TfrmDettaglioTrenoGomme &editor) { part<QPushButton>(editor, u"btnAnnulla"_s)->click(); });
    part<QPushButton>(*w, u"btnCambioGomme"_s)->click();
    // The marker is printed and flushed only after the click returns, that is, once the
    // change-over was confirmed and the editor cancelled. The parent waits for it.
    std::printf("CHANGE-OVER DONE\n");
    std::fflush(stdout);
    // 600 sleeps of 100 ms make one minute, and the parent kills the child well before that.
    for (int i = 0; i < 600; ++i) // killed long before
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST_F(ChangeOverTest, ChangeOverIsWholeAfterTheProgramIsKilled)
{
    const int summer = mounted(kPlate, u"EST"_s);
    const int winter = stored(kPlate, u"INV"_s);
    openMovement(summer, kPlate);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child opens the same database file and runs without a display.
    env.insert(u"ROVENZIA_CRASH_DB"_s, testDb.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The test binary runs itself with only the disabled child test selected.
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=ChangeOverCrash.DISABLED_Child"_s});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    // Up to 120 waits of 500 ms, about a minute, stopping early on the marker or if the child has
    // exited.
    for (int i = 0; i < 120 && !output.contains("CHANGE-OVER DONE"); ++i) {
        child.waitForReadyRead(500);
        output += child.readAll();
        if (child.state() == QProcess::NotRunning)
            break;
    }
    ASSERT_TRUE(output.contains("CHANGE-OVER DONE")) << output.constData();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    // SIGKILL gives the child no chance to clean up, so it must finish as a crash.
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Reopened: the change-over is there, whole.
    auto reopened = testDb.secondConnection();
    // Values are read through a new connection, so only what the killed child committed is seen.
    auto value = [&](const QString &sql) { return reopened->selectValue(sql); };
    // The change-over must be whole: both flags swapped, the old movement closed, one open
    // movement for the winter set, and the vehicle set to INV.
    EXPECT_EQ(value(u"select FLG_STOCK || FLG_MONTATE from GOMME where ID_TRENO_GOMMA = %1"_s.arg(summer)).toString(),
              u"SN"_s);
    EXPECT_EQ(value(u"select FLG_STOCK || FLG_MONTATE from GOMME where ID_TRENO_GOMMA = %1"_s.arg(winter)).toString(),
              u"NS"_s);
    EXPECT_EQ(value(
                  u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = %1 and DATA_SMONTAGGIO is not null"_s.arg(
                      summer))
                  .toInt(),
              1);
    EXPECT_EQ(value(u"select count(*) from CAMBIO_GOMME where ID_TRENO_GOMMA = %1 and DATA_MONTAGGIO is not null"
                    " and DATA_SMONTAGGIO is null"_s.arg(winter))
                  .toInt(),
              1);
    EXPECT_EQ(value(u"select COD_TIPO_GOMME from VEICOLI where TARGA = 'AB123CD'"_s).toString(), u"INV"_s);
}

// "ASSOCIA" only for a set the procedure accepts: not one of the mounted
// set's type, and none while the vehicle already has a stored set.
TEST_F(ChangeOverTest, AssociaIsEnabledOnlyForASetTheProcedureAccepts)
{
    mounted(kPlate, u"EST"_s);
    Set sameType;
    sameType.tyreType = u"EST"_s;
    sameType.stock = u"S"_s;
    // A free set of the same type as the mounted one.
    const int summerFree = addSet(sameType);
    Set otherType = sameType;
    otherType.tyreType = u"INV"_s;
    // A free set of the other type.
    const int winterFree = addSet(otherType);

    auto w = open(kPlate);
    // The summer set is listed, but the attach button stays disabled while it is the current row.
    ASSERT_TRUE(part<db::DataSet>(*w, u"qryGommeCompatibili"_s)->locate(u"ID_TRENO_GOMMA"_s, summerFree));
    EXPECT_FALSE(part<QPushButton>(*w, u"btnAssociaGomme"_s)->isEnabled());
    ASSERT_TRUE(part<db::DataSet>(*w, u"qryGommeCompatibili"_s)->locate(u"ID_TRENO_GOMMA"_s, winterFree));
    EXPECT_TRUE(part<QPushButton>(*w, u"btnAssociaGomme"_s)->isEnabled());

    // Attaching the winter set makes it the plate's stored set without any message.
    part<QPushButton>(*w, u"btnAssociaGomme"_s)->click();
    EXPECT_EQ(state(winterFree), kPlate + u"/SN"_s);
    ASSERT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty());
    // Now a stored set is there: nothing more can be attached.
    if (part<db::DataSet>(*w, u"qryGommeCompatibili"_s)->isActive()
        && part<db::DataSet>(*w, u"qryGommeCompatibili"_s)->locate(u"ID_TRENO_GOMMA"_s, summerFree)) {
        EXPECT_FALSE(part<QPushButton>(*w, u"btnAssociaGomme"_s)->isEnabled());
    }
    // Whether or not the summer set is still listed, the button ends disabled.
    EXPECT_FALSE(part<QPushButton>(*w, u"btnAssociaGomme"_s)->isEnabled());
}

// ---- how it looks ------------------------------------------------------------------------

TEST_F(ChangeOverTest, ANoteMarkerMovesNoWheelAndNothingIsCut)
{
    mounted(kPlate, u"EST"_s);
    const int winter = stored(kPlate, u"INV"_s);
    auto w = open(kPlate);
    // Processing events lets the layout settle before positions are taken.
    QCoreApplication::processEvents();
    QLineEdit *const depths[4] = {part<QLineEdit>(*w, u"battAntSXMontate"_s),
                                  part<QLineEdit>(*w, u"battAntDXMontate"_s),
                                  part<QLineEdit>(*w, u"battPostSXMontate"_s),
                                  part<QLineEdit>(*w, u"battPostDXMontate"_s)};
    // The positions of the four mounted depth boxes, mapped into window coordinates.
    auto places = [&] {
        QList<QPoint> list;
        for (QLineEdit *e : depths)
            list << e->mapTo(w.get(), QPoint());
        return list;
    };
    const QList<QPoint> before = places();
    ModalScript script;
    script.then<TfrmNotePneumatico>([](TfrmNotePneumatico &note) {
        note.findChild<QPlainTextEdit *>(u"noteGomma"_s)->setPlainText(u"Tallone segnato"_s);
        note.findChild<QPushButton *>(u"btnOk"_s)->click();
    });
    // Confirming a note makes its marker label visible, and the depth boxes must keep their
    // positions.
    part<QPushButton>(*w, u"btnNoteAntDX"_s)->click();
    ASSERT_EQ(script.done(), 1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(part<QLabel>(*w, u"lblNoteAntDX"_s)->isVisible());
    EXPECT_EQ(places(), before);

    // Each tab is shown in turn and searched for text that does not fit. The tab's name is printed
    // on failure.
    for (int i = 0; i < part<QTabWidget>(*w, u"pcCambioGomme"_s)->count(); ++i) {
        part<QTabWidget>(*w, u"pcCambioGomme"_s)->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::cutTexts(*w), QStringList())
            << part<QTabWidget>(*w, u"pcCambioGomme"_s)->tabText(i).toStdString();
    }
    // The set editor is checked the same way, opened on the stored set.
    TfrmDettaglioTrenoGomme editor(context());
    editor.CaricaTreno(winter);
    editor.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::cutTexts(editor), QStringList());
}
