// The tyre-set editor: the per-plate rules, required fields, the key it
// gives back, pending edits, depths and their colours, notes, labels.
#include "tests/support/EngineTexts.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/tyre_sets/TyreFixture.h"

#include "customers/DettaglioTrenoGommeU.h"
#include "customers/NotePneumaticoU.h"
#include "database/DataSet.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Expected refusal texts, compared whole against shownTexts(), so a wording change in the editor
// must be repeated here.
const QString
    kSameState = u"Esistono già delle gomme associate al veicolo con le stesse caratteristiche (STOCK/MONT)!"_s;
const QString kSameType = u"Esistono già delle gomme associate al veicolo dello stesso tipo (INV/EST)!"_s;
const QString kFillRequiredFields = u"Compilare tutti i campi obbligatori!"_s;
const QString kUnknownPlate = u"Targa inserita non presente in anagrafica"_s;

// The colour a depth box draws its text in; the tests compare it with Qt::red to see whether the
// editor marked the depth as low.
QColor textColour(const QDoubleSpinBox *spin)
{
    return spin->palette().color(QPalette::Text);
}

} // namespace

// Fixture for the editor tests: newSet builds an unsaved set the way a caller does, and setCount
// counts every row of GOMME.
class EditorTest : public TyreTest
{
protected:
    // A new set with every required field chosen.
    std::unique_ptr<TfrmDettaglioTrenoGomme> newSet(const QString &plate, const QString &tyreType, bool stock)
    {
        auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
        w->ImpostaTarga(plate);
        w->ImpostaTipoGomme(tyreType);
        w->ImpostaLarghezza(u"205"_s);
        w->ImpostaAltezza(u"55"_s);
        w->ImpostaRaggio(u"16"_s);
        w->ImpostaModoStock(stock);
        // -1 opens the editor on a new set; it comes after the Imposta calls, the order in which
        // NewSetTakesThePresetsAndTheFlagsOfItsMode sees the presets applied.
        w->CaricaTreno(-1);
        return w;
    }
    // Taken before and after a save to check that exactly one row, or none, was added.
    int setCount() { return testDb.value(u"select count(*) from GOMME"_s).toInt(); }
};

// ---- the two per-plate rules ------------------------------------------------------------

struct RuleCase
{
    const char *name;
    QString existingPlate;   // the plate of the sets already there
    // Empty adds no mounted set; otherwise mounted() seeds one of this type and its key is kept
    // for reopen.
    QString existingMounted; // type of a mounted set there ("" none)
    QString existingStored;  // type of a stored set there ("" none)
    // With 0, the editor loads the mounted set and changes one depth, so plate, tyreType and stock
    // are not used.
    int reopen;              // -1: a new set; 0: reopen the mounted one
    QString plate;           // the new set's plate
    QString tyreType;
    bool stock;
    // Empty means the save must succeed with no message shown.
    QString message; // empty: saved
};

// Readable case names in test listings.
void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each RuleCase runs as a test of its own, named by its name field.
class EditorRules : public EditorTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(EditorRules, SavesOrRefusesWithItsMessage)
{
    const RuleCase c = GetParam();
    // Stays -1 when no mounted set is seeded; only reopened cases use it.
    int mountedKey = -1;
    if (!c.existingMounted.isEmpty())
        mountedKey = mounted(c.existingPlate, c.existingMounted);
    if (!c.existingStored.isEmpty())
        stored(c.existingPlate, c.existingStored);
    // Counted after seeding, so the expectations below are relative to what this case put in.
    const int before = setCount();

    std::unique_ptr<TfrmDettaglioTrenoGomme> w;
    if (c.reopen == 0) {
        w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
        w->CaricaTreno(mountedKey);
        // Gives the save something to write; the value is read back as 4.5 below.
        part<QDoubleSpinBox>(*w, u"battAntSX"_s)->setValue(4.5); // an edit to save
    } else {
        w = newSet(c.plate, c.tyreType, c.stock);
    }
    w->show();
    // click() emits clicked at once, so the results can be checked on the next line.
    part<QPushButton>(*w, u"btnOk"_s)->click();

    if (c.message.isEmpty()) {
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
        EXPECT_EQ(w->result(), QDialog::Accepted);
        // A reopened set is updated in place; a new one adds exactly one row.
        EXPECT_EQ(setCount(), before + (c.reopen == 0 ? 0 : 1));
        EXPECT_GT(w->IdTreno(), 0);
        if (c.reopen == 0) {
            EXPECT_DOUBLE_EQ(committed(u"select BATTI_SX_ANT from GOMME where ID_TRENO_GOMMA = :id"_s,
                                       {{u"id"_s, mountedKey}})
                                 .toDouble(),
                             4.5);
        }
    } else {
        EXPECT_EQ(shownTexts(), QStringList{c.message});
        // A refusal leaves the dialog open, its dataset still editing and IdTreno unchanged: -1
        // for a new set, the loaded key for a reopened one.
        EXPECT_TRUE(w->isVisible()); // the window stays open with the edits
        EXPECT_EQ(setCount(), before);
        EXPECT_EQ(w->IdTreno(), c.reopen == 0 ? mountedKey : -1);
        EXPECT_TRUE(part<db::DataSet>(*w, u"dtDettaglioGomme"_s)->isEditing());
    }
}

// Examples: SecondMountedSet has AB123CD with a mounted EST set and adds a mounted INV set,
// refused with kSameState; StoredSetOfTheOtherType adds a stored INV beside it and saves.
// FreeSetBesideAnIdenticalFreeSet has no plate on either set and saves, so the plate rules only
// bind sets that have a plate. QQ1 has no vehicle and gets kUnknownPlate. The apostrophe cases run
// the same checks with a quote inside the plate.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorRules,
    ::testing::Values(
        RuleCase{"SecondMountedSet", u"AB123CD"_s, u"EST"_s, {}, -1, u"AB123CD"_s, u"INV"_s, false, kSameState},
        RuleCase{
            "SecondStoredSetOfTheMountedType", u"AB123CD"_s, u"INV"_s, {}, -1, u"AB123CD"_s, u"INV"_s, true, kSameType},
        RuleCase{"StoredSetOfTheOtherType", u"AB123CD"_s, u"EST"_s, {}, -1, u"AB123CD"_s, u"INV"_s, true, {}},
        RuleCase{"ReSavingTheOneSetOfThePlate", u"AB123CD"_s, u"EST"_s, u"INV"_s, 0, {}, {}, false, {}},
        RuleCase{"FreeSetBesideAnIdenticalFreeSet", {}, {}, u"INV"_s, -1, {}, u"INV"_s, true, {}},
        RuleCase{"PlateWithoutVehicle", {}, {}, {}, -1, u"QQ1"_s, u"INV"_s, true, kUnknownPlate},
        RuleCase{"PlateWithApostropheFirstStoredSet", u"AB'12"_s, u"EST"_s, {}, -1, u"AB'12"_s, u"INV"_s, true, {}},
        RuleCase{"PlateWithApostropheSecondStoredSet", u"AB'12"_s, u"EST"_s, u"INV"_s, -1, u"AB'12"_s, u"INV"_s, true,
                 kSameState},
        RuleCase{"PlateWithApostropheSameType", u"AB'12"_s, u"EST"_s, {}, -1, u"AB'12"_s, u"EST"_s, true, kSameType}),
    [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

// ---- required fields ---------------------------------------------------------------------

class EditorRequired : public EditorTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(EditorRequired, AMissingLookupStopsWithTheMessageAndKeepsTheEdits)
{
    auto w = newSet(u"AB123CD"_s, u"INV"_s, true);
    // One of the four combo names the suite is instantiated with; ASSERT stops the test if the
    // name is missing.
    auto *combo = w->findChild<QComboBox *>(QString::fromUtf8(GetParam()));
    ASSERT_NE(combo, nullptr);
    // findData(QVariant()) finds the entry whose data is null, the blank one, which leaves this
    // required lookup unfilled.
    combo->setCurrentIndex(combo->findData(QVariant())); // the empty entry
    part<QLineEdit>(*w, u"teUbicazione"_s)->setText(u"B-7"_s);
    w->show();
    part<QPushButton>(*w, u"btnOk"_s)->click();
    EXPECT_EQ(shownTexts(), QStringList{kFillRequiredFields});
    EXPECT_TRUE(w->isVisible());
    // Zero because nothing was seeded before this save.
    EXPECT_EQ(setCount(), 0);
    EXPECT_EQ(w->IdTreno(), -1);
    // The refused record is still in Insert state, so the user's edits are not lost.
    EXPECT_EQ(part<db::DataSet>(*w, u"dtDettaglioGomme"_s)->state(), db::DataSetState::Insert);

    // On a saved set the procedures validate first as well: nothing moves.
    const int key = stored(u"AB123CD"_s, u"INV"_s);
    TfrmDettaglioTrenoGomme saved(context());
    saved.CaricaTreno(key);
    saved.show();
    auto *savedCombo = saved.findChild<QComboBox *>(QString::fromUtf8(GetParam()));
    savedCombo->setCurrentIndex(savedCombo->findData(QVariant()));
    rovenzia::Dialogs::reset();
    // Yes confirms the move-to-used question, so the message that follows comes from the
    // validation that refuses it.
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    // A disabled button would ignore the click, and the DATA_USATO check would then pass without
    // testing anything.
    ASSERT_TRUE(part<QPushButton>(saved, u"btnSpostaUsato"_s)->isEnabled());
    QTest::mouseClick(part<QPushButton>(saved, u"btnSpostaUsato"_s), Qt::LeftButton);
    EXPECT_EQ(shownTexts().last(), kFillRequiredFields);
    // A null DATA_USATO shows that the move was never written.
    EXPECT_TRUE(committed(u"select DATA_USATO from GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, key}}).isNull());
}

// Each instantiation blanks one of the four required lookups.
INSTANTIATE_TEST_SUITE_P(Lookups, EditorRequired,
                         ::testing::Values("cbLarghezza", "cbAltezza", "cbRaggio", "cbTipoGomme"));

// ---- the key it gives back ----------------------------------------------------------------

TEST_F(EditorTest, IdTrenoGivesTheDatabaseKeyAfterOkAndMinusOneAfterAnnulla)
{
    // The new set saved below must get a larger key than this one.
    const int existing = mounted(u"AB123CD"_s, u"EST"_s);

    auto cancelled = newSet(u"AB123CD"_s, u"INV"_s, true);
    cancelled->show();
    part<QPushButton>(*cancelled, u"btnAnnulla"_s)->click();
    EXPECT_EQ(cancelled->IdTreno(), -1);
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled->isVisible());
    // 1: only the mounted set seeded at the start; Annulla wrote nothing.
    EXPECT_EQ(setCount(), 1);

    auto saved = newSet(u"AB123CD"_s, u"INV"_s, true);
    saved->show();
    part<QPushButton>(*saved, u"btnOk"_s)->click();
    const int key = saved->IdTreno();
    EXPECT_GT(key, existing);
    EXPECT_EQ(saved->result(), QDialog::Accepted);
    // DBEdit1 shows the same key. The committed row below reads AB123CD/SN/INV: the plate, then
    // FLG_STOCK S and FLG_MONTATE N run together, then the tyre type.
    EXPECT_EQ(part<QLineEdit>(*saved, u"DBEdit1"_s)->text(), QString::number(key));
    // Committed: another workstation sees the new set under that key.
    EXPECT_EQ(committed(u"select TARGA || '/' || FLG_STOCK || FLG_MONTATE || '/' || COD_TIPO_GOMME from GOMME"
                        " where ID_TRENO_GOMMA = :id"_s,
                        {{u"id"_s, key}})
                  .toString(),
              u"AB123CD/SN/INV"_s);

    auto reopened = std::make_unique<TfrmDettaglioTrenoGomme>(context());
    reopened->CaricaTreno(existing);
    reopened->show();
    // OK with no edit keeps the key the set was loaded with.
    part<QPushButton>(*reopened, u"btnOk"_s)->click();
    EXPECT_EQ(reopened->IdTreno(), existing);
}

TEST_F(EditorTest, NewSetTakesThePresetsAndTheFlagsOfItsMode)
{
    // Once in each mode, each time with a fresh editor.
    for (bool stock : {false, true}) {
        auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
        w->ImpostaTarga(u"AB123CD"_s);
        w->ImpostaLarghezza(u"225"_s);
        w->ImpostaAltezza(u"45"_s);
        w->ImpostaRaggio(u"17"_s);
        w->ImpostaCategoria(u"91V"_s);
        // The combo stays on its blank entry, as checked below.
        w->ImpostaTipoGomme(u""_s); // empty: not applied
        w->ImpostaModoStock(stock);
        w->CaricaTreno(-1);
        EXPECT_EQ(part<QLineEdit>(*w, u"teTarga"_s)->text(), u"AB123CD"_s);
        EXPECT_EQ(part<QComboBox>(*w, u"cbLarghezza"_s)->currentData().toString(), u"225"_s);
        EXPECT_EQ(part<QComboBox>(*w, u"cbAltezza"_s)->currentData().toString(), u"45"_s);
        EXPECT_EQ(part<QComboBox>(*w, u"cbRaggio"_s)->currentData().toString(), u"17"_s);
        EXPECT_EQ(part<QComboBox>(*w, u"cbCategoria"_s)->currentData().toString(), u"91V"_s);
        EXPECT_TRUE(part<QComboBox>(*w, u"cbTipoGomme"_s)->currentData().isNull());
        EXPECT_EQ(part<QCheckBox>(*w, u"chkStock"_s)->isChecked(), stock);
        EXPECT_EQ(part<QCheckBox>(*w, u"chkMontate"_s)->isChecked(), !stock);
        // The location fields and the kit group are enabled only in stock mode.
        EXPECT_EQ(part<QLineEdit>(*w, u"teUbicazione"_s)->isEnabled(), stock);
        EXPECT_EQ(part<QLineEdit>(*w, u"teUbicazione2"_s)->isEnabled(), stock);
        EXPECT_EQ(part<QGroupBox>(*w, u"cbKitSoloGomme"_s)->isEnabled(), stock);
        // Move, disposal and print stay disabled until the set has been saved.
        EXPECT_FALSE(part<QPushButton>(*w, u"btnSpostaUsato"_s)->isEnabled());
        EXPECT_FALSE(part<QPushButton>(*w, u"btnSmaltimento"_s)->isEnabled());
        EXPECT_FALSE(part<QPushButton>(*w, u"btnStampa"_s)->isEnabled());
    }
    // An existing set follows its own flag, whatever mode the caller set.
    const int key = mounted(u"AB123CD"_s, u"EST"_s);
    auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
    // Stock mode is asked for, but the loaded set is mounted, so the location stays disabled and
    // the set's own flag wins.
    w->ImpostaModoStock(true);
    w->CaricaTreno(key);
    EXPECT_FALSE(part<QLineEdit>(*w, u"teUbicazione"_s)->isEnabled());
    EXPECT_TRUE(part<QPushButton>(*w, u"btnStampa"_s)->isEnabled());
    EXPECT_TRUE(part<QRadioButton>(*w, u"rbKit"_s)->isChecked());
}

// ---- pending edits ------------------------------------------------------------------------

TEST_F(EditorTest, ClosingWithAPendingEditAsks)
{
    const int key = mounted(u"AB123CD"_s, u"EST"_s);
    // The answer to the save question, whether the window must stay open, and the BATTI_DX_POST
    // value expected afterwards.
    struct Case
    {
        QMessageBox::StandardButton answer;
        bool staysOpen;
        double stored;
    };
    // Cancel and No leave the stored 6.5; only Yes writes the 8.0 typed in.
    for (const Case &c : {Case{QMessageBox::Cancel, true, 6.5}, Case{QMessageBox::No, false, 6.5},
                          Case{QMessageBox::Yes, false, 8.0}}) {
        // Cleared each round, so size() == 1 counts only this round's question.
        rovenzia::Dialogs::reset();
        auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
        w->CaricaTreno(key);
        w->show();
        part<QDoubleSpinBox>(*w, u"battPostDX"_s)->setValue(8.0);
        // Queued before close() so that the question finds its answer.
        rovenzia::Dialogs::queueAnswer(c.answer);
        w->close();
        ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
        EXPECT_EQ(rovenzia::Dialogs::shownMessages()[0].text, u"Ci sono modifiche in sospeso. Salvare?"_s);
        EXPECT_EQ(rovenzia::Dialogs::shownMessages()[0].caption, u"Rovenzia"_s);
        EXPECT_EQ(w->isVisible(), c.staysOpen);
        EXPECT_DOUBLE_EQ(committed(u"select BATTI_DX_POST from GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, key}})
                             .toDouble(),
                         c.stored);
    }

    // Yes with a save that the checks refuse keeps the window open.
    mounted(u"ZZ999ZZ"_s, u"EST"_s);
    rovenzia::Dialogs::reset();
    // ZZ999ZZ already has a mounted set, so this second mounted set is refused with kSameState.
    auto w = newSet(u"ZZ999ZZ"_s, u"INV"_s, false); // a second mounted set
    w->show();
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    w->close();
    // The question first, then the refusal from the save that Yes started.
    EXPECT_EQ(shownTexts(), (QStringList{u"Ci sono modifiche in sospeso. Salvare?"_s, kSameState}));
    EXPECT_TRUE(w->isVisible());

    // Without a pending edit nothing is asked.
    rovenzia::Dialogs::reset();
    // Loaded and closed untouched: no pending edit.
    auto plain = std::make_unique<TfrmDettaglioTrenoGomme>(context());
    plain->CaricaTreno(key);
    plain->show();
    plain->close();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_FALSE(plain->isVisible());
}

// ---- depths ---------------------------------------------------------------------------------

TEST_F(EditorTest, DepthsStepByHalvesAndShowRedBelowThreeByTheExactValue)
{
    Set s;
    s.plate = u"AB123CD"_s;
    s.tyreType = u"EST"_s;
    s.mounted = u"S"_s;
    s.depth = 2.96; // shown rounded as 3,0 but still below 3
    const int key = addSet(s);
    auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
    w->CaricaTreno(key);
    // The depth boxes run from 0 to 9 in steps of 0.5.
    EXPECT_EQ(part<QDoubleSpinBox>(*w, u"battAntSX"_s)->singleStep(), 0.5);
    EXPECT_EQ(part<QDoubleSpinBox>(*w, u"battAntSX"_s)->minimum(), 0.0);
    EXPECT_EQ(part<QDoubleSpinBox>(*w, u"battAntSX"_s)->maximum(), 9.0);
    EXPECT_EQ(textColour(part<QDoubleSpinBox>(*w, u"battAntSX"_s)), QColor(Qt::red));

    w->show();
    // Edge values: 2.9 and 0.0 go red; 3.0 and 9.0 do not, since the limit is strictly below 3.
    for (double value : {2.9, 3.0, 0.0, 9.0}) {
        part<QDoubleSpinBox>(*w, u"battPostSX"_s)->setFocus();
        part<QDoubleSpinBox>(*w, u"battPostSX"_s)->setValue(value);
        part<QDoubleSpinBox>(*w, u"battAntDX"_s)->setFocus(); // leaving the control colours it
        // Delivers the focus change before the colour is read.
        QApplication::processEvents();
        EXPECT_EQ(textColour(part<QDoubleSpinBox>(*w, u"battPostSX"_s)) == QColor(Qt::red), value < 3.0) << value;
    }

    // The car picture copies the front-left depth; colours stay until left.
    part<QDoubleSpinBox>(*w, u"battAntSX"_s)->setValue(7.5);
    // Leaving battAntSX recolours it for 7.5; leaving battPostDX next gives that box its colour
    // before the copy.
    part<QDoubleSpinBox>(*w, u"battPostDX"_s)->setFocus();
    QApplication::processEvents();
    part<QDoubleSpinBox>(*w, u"battAntSX"_s)->setFocus();
    QApplication::processEvents();
    // The copy below changes battPostDX's value but must not recolour it, since colours change
    // only when a box is left.
    const QColor rearRightBefore = textColour(part<QDoubleSpinBox>(*w, u"battPostDX"_s));
    // The double-click copies battAntSX's 7.5 into the other three boxes.
    QTest::mouseDClick(part<QLabel>(*w, u"imgAutoTop"_s), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>(*w, u"battAntDX"_s)->value(), 7.5);
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>(*w, u"battPostSX"_s)->value(), 7.5);
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>(*w, u"battPostDX"_s)->value(), 7.5);
    EXPECT_EQ(textColour(part<QDoubleSpinBox>(*w, u"battPostDX"_s)), rearRightBefore);
    part<QPushButton>(*w, u"btnOk"_s)->click();
    // After OK, each of the four columns must read 7.5.
    for (const char *column : {"BATTI_SX_ANT", "BATTI_DX_ANT", "BATTI_SX_POST", "BATTI_DX_POST"})
        EXPECT_DOUBLE_EQ(committed(u"select %1 from GOMME where ID_TRENO_GOMMA = :id"_s.arg(QLatin1StringView(column)),
                                   {{u"id"_s, key}})
                             .toDouble(),
                         7.5)
            << column;
}

TEST_F(EditorTest, ADepthWithDecimalsCanBeTyped)
{
    Set s;
    s.plate = u"AB123CD"_s;
    s.tyreType = u"EST"_s;
    s.mounted = u"S"_s;
    s.depth = 4.0;
    const int key = addSet(s);
    auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
    w->CaricaTreno(key);
    w->show();
    QDoubleSpinBox *box = part<QDoubleSpinBox>(*w, u"battPostDX"_s);
    box->setFocus();
    // Selecting first makes the typing replace the shown 4,0.
    box->selectAll();
    // Under the Italian locale the comma is the decimal separator, so "7,5" parses as 7.5.
    box->setLocale(QLocale(QLocale::Italian, QLocale::Italy)); // as the program runs
    QTest::keyClicks(box, u"7,5"_s);
    EXPECT_EQ(box->text(), u"7,5"_s) << "the box keeps what the user types";
    EXPECT_DOUBLE_EQ(box->value(), 7.5);
    part<QPushButton>(*w, u"btnOk"_s)->click();
    EXPECT_DOUBLE_EQ(committed(u"select BATTI_DX_POST from GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, key}})
                         .toDouble(),
                     7.5);
}

TEST_F(EditorTest, NewSetShowsItsEmptyDepthsInRed)
{
    auto w = newSet(u"AB123CD"_s, u"INV"_s, true);
    for (QDoubleSpinBox *spin :
         {part<QDoubleSpinBox>(*w, u"battAntSX"_s), part<QDoubleSpinBox>(*w, u"battAntDX"_s),
          part<QDoubleSpinBox>(*w, u"battPostSX"_s), part<QDoubleSpinBox>(*w, u"battPostDX"_s)}) {
        // A new set starts at 0 in all four boxes, which is below 3, so each is red.
        EXPECT_EQ(spin->value(), 0.0);
        EXPECT_EQ(textColour(spin), QColor(Qt::red));
    }
}

// ---- notes ----------------------------------------------------------------------------------

TEST_F(EditorTest, ANoteIsSavedWholeUpToTheColumnSizeAndMarked)
{
    const int key = stored(u"AB123CD"_s, u"INV"_s);
    auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
    w->CaricaTreno(key);
    w->show();
    // A set without a note shows no note marker.
    EXPECT_FALSE(part<QLabel>(*w, u"lblNotePostSX"_s)->isVisible());

    // 1990 plus 20 characters make 2010, ten over the limit: the box keeps 2000, so "ABCDEFGHIJ"
    // is cut and the kept note ends in "0123456789".
    const QString longNote = QString(1990, u'à') + u"0123456789ABCDEFGHIJ"_s; // 2010 characters
    ModalScript script;
    script.then<TfrmNotePneumatico>([&](TfrmNotePneumatico &note) {
        // Opened from the editor, the note window is editable and shows Annulla.
        EXPECT_TRUE(note.findChild<QPushButton *>(u"btnAnnulla"_s)->isVisible());
        EXPECT_FALSE(note.findChild<QPlainTextEdit *>(u"noteGomma"_s)->isReadOnly());
        note.findChild<QPlainTextEdit *>(u"noteGomma"_s)->setFocus();
        // insertPlainText puts the whole text in at once, as a paste does, instead of key by key.
        note.findChild<QPlainTextEdit *>(u"noteGomma"_s)->insertPlainText(longNote); // as a paste
        EXPECT_EQ(note.findChild<QPlainTextEdit *>(u"noteGomma"_s)->toPlainText().size(), 2000);
        note.findChild<QPushButton *>(u"btnOk"_s)->click();
    });
    part<QPushButton>(*w, u"btnNotePostSX"_s)->click();
    ASSERT_EQ(script.done(), 1);
    // Accepting a note puts the set's dataset into editing until the editor's OK.
    EXPECT_TRUE(part<db::DataSet>(*w, u"dtDettaglioGomme"_s)->isEditing());
    EXPECT_TRUE(part<QLabel>(*w, u"lblNotePostSX"_s)->isVisible());
    // The depth box and the tyre picture both show the note as their tooltip.
    EXPECT_EQ(part<QDoubleSpinBox>(*w, u"battPostSX"_s)->toolTip(), longNote.left(2000));
    EXPECT_EQ(part<QLabel>(*w, u"imgBattPOSTSX"_s)->toolTip(), longNote.left(2000));

    part<QPushButton>(*w, u"btnOk"_s)->click();
    EXPECT_EQ(committed(u"select NOTE_SX_POST from GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, key}}).toString(),
              longNote.left(2000));
}

// 2,500 characters pasted with Ctrl+V into an empty tyre note: the box takes
// the note's 2,000 and the set is saved with them, no refusal.
TEST_F(EditorTest, APasteIntoAnEmptyNoteStopsAtItsLimit)
{
    const int key = stored(u"AB123CD"_s, u"INV"_s);
    auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
    w->CaricaTreno(key);
    w->show();
    // 2500 characters: the first 2000 are all 'p', so the digits at the end are dropped by the
    // paste.
    const QString pasted = QString(2490, u'p') + u"0123456789"_s;
    // Set before the note window opens, so Ctrl+V inside the script finds it.
    QGuiApplication::clipboard()->setText(pasted);
    // Captured inside the script, since the note window is gone once its OK is clicked.
    QString shown;
    ModalScript script;
    script.then<TfrmNotePneumatico>([&](TfrmNotePneumatico &note) {
        auto *box = note.findChild<QPlainTextEdit *>(u"noteGomma"_s);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        shown = box->toPlainText();
        QTest::mouseClick(note.findChild<QPushButton *>(u"btnOk"_s), Qt::LeftButton);
    });
    QTest::mouseClick(part<QPushButton>(*w, u"btnNotePostSX"_s), Qt::LeftButton);
    ASSERT_EQ(script.done(), 1);
    EXPECT_EQ(shown, pasted.left(2000));
    QTest::mouseClick(part<QPushButton>(*w, u"btnOk"_s), Qt::LeftButton);
    // The save of a note at exactly the limit shows no message.
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty())
        << rovenzia::Dialogs::shownMessages().value(0).text.toStdString();
    EXPECT_EQ(committed(u"select NOTE_SX_POST from GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, key}}).toString(),
              pasted.left(2000));
}

TEST_F(EditorTest, NoteTypedThenCancelledLeavesTheFieldAsItWas)
{
    Set s;
    s.plate = u"AB123CD"_s;
    s.tyreType = u"INV"_s;
    s.stock = u"S"_s;
    s.note = u"Taglio sul fianco"_s;
    const int key = addSet(s);
    auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
    w->CaricaTreno(key);
    w->show();
    EXPECT_TRUE(part<QLabel>(*w, u"lblNotePostDX"_s)->isVisible());
    EXPECT_EQ(part<QDoubleSpinBox>(*w, u"battPostDX"_s)->toolTip(), u"Taglio sul fianco"_s);
    // Cancelled with Annulla first, then by closing the window.
    for (bool titleBar : {false, true}) {
        ModalScript script;
        script.then<TfrmNotePneumatico>([&](TfrmNotePneumatico &note) {
            EXPECT_EQ(note.findChild<QPlainTextEdit *>(u"noteGomma"_s)->toPlainText(), u"Taglio sul fianco"_s);
            // This changes only the box; cancelling must leave NOTE_DX_POST as it was.
            note.findChild<QPlainTextEdit *>(u"noteGomma"_s)->setPlainText(u"altro"_s);
            if (titleBar)
                note.close();
            else
                note.findChild<QPushButton *>(u"btnAnnulla"_s)->click();
        });
        part<QPushButton>(*w, u"btnNotePostDX"_s)->click();
        ASSERT_EQ(script.done(), 1);
        // Checked in the dataset, not only in the database, since a cancelled note must not even
        // reach the pending record.
        EXPECT_EQ(part<db::DataSet>(*w, u"dtDettaglioGomme"_s)->fieldByName(u"NOTE_DX_POST"_s).asString(),
                  u"Taglio sul fianco"_s);
    }
    // Annulla on the editor: the committed note below is the seeded one.
    part<QPushButton>(*w, u"btnAnnulla"_s)->click();
    EXPECT_EQ(committed(u"select NOTE_DX_POST from GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, key}}).toString(),
              u"Taglio sul fianco"_s);
}

TEST_F(EditorTest, NoteWindowIsReadOnlyWithoutAutomaticEditing)
{
    Set s;
    s.plate = u"AB123CD"_s;
    s.tyreType = u"INV"_s;
    s.stock = u"S"_s;
    s.note = u"Nota"_s;
    const int key = addSet(s);
    // A dataset opened on its own, outside the editor, to drive the note window directly.
    db::DataSet ds(context().database());
    ds.setSql(u"select * from GOMME where ID_TRENO_GOMMA = :id"_s);
    ds.setParam(u"id"_s, key);
    ds.open();
    TfrmNotePneumatico note;
    // With false as the third argument the box is read-only and Annulla is hidden, as the checks
    // below show.
    note.ApriNota(&ds, u"NOTE_DX_POST"_s, false);
    note.show();
    EXPECT_TRUE(note.findChild<QPlainTextEdit *>(u"noteGomma"_s)->isReadOnly());
    EXPECT_FALSE(note.findChild<QPushButton *>(u"btnAnnulla"_s)->isVisible());
    // These keys are ignored; OK then leaves the dataset out of editing and the field unchanged.
    QTest::keyClicks(note.findChild<QPlainTextEdit *>(u"noteGomma"_s), u"xyz"_s);
    note.findChild<QPushButton *>(u"btnOk"_s)->click();
    EXPECT_FALSE(ds.isEditing());
    EXPECT_EQ(ds.fieldByName(u"NOTE_DX_POST"_s).asString(), u"Nota"_s);
}

// ---- labels of the ticked positions ---------------------------------------------------------

TEST_F(EditorTest, LabelsOfTheTickedPositionsOnly)
{
    const QString templ = u"etichettaStock_ZPL.txt"_s;
    // Reported as skipped, not as failed, where the template is absent.
    if (!QFile::exists(TemplatesFolder() + templ))
        GTEST_SKIP() << "no label template in the templates folder";
    context().setSetting(rovenzia::settings::LabelTemplate, templ);
    context().setSetting(rovenzia::settings::LabelsOnA4, u"0"_s);
    // With this setting the test reads the labels from debug_spool.txt in the documents folder.
    WriteSetting(u"DEBUG STAMPA"_s, u"1"_s);
    const QString debugFile = DocumentsFolder() + u"debug_spool.txt"_s;
    // Created first, in case it is absent, so that the file can be written there.
    QDir().mkpath(DocumentsFolder());

    const int key = stored(u"AB123CD"_s, u"INV"_s);
    auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
    w->CaricaTreno(key);
    w->show();
    // Untick ANT_SX, ANT_DX, POST_SX: only POST_DX stays.
    for (QLabel *tyre : {part<QLabel>(*w, u"imgBattANTSX"_s), part<QLabel>(*w, u"imgBattANTDX"_s),
                         part<QLabel>(*w, u"imgBattPOSTSX"_s)})
        QTest::mouseClick(tyre, Qt::LeftButton);
    // Position 0 is now unticked and position 3, rear right, still ticked.
    EXPECT_FALSE(w->isSelected(0));
    EXPECT_TRUE(w->isSelected(3));

    // No: the question is shown and no file is written.
    rovenzia::Dialogs::queueAnswer(QMessageBox::No);
    part<QPushButton>(*w, u"btnStampa"_s)->click();
    EXPECT_EQ(shownTexts(), QStringList{u"Stampare le etichette delle gomme selezionate?"_s});
    EXPECT_FALSE(QFile::exists(debugFile));

    // Yes: the file must hold the plate and "POST." but no "ANT.", since only the rear right is
    // ticked.
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    part<QPushButton>(*w, u"btnStampa"_s)->click();
    QFile f(debugFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray labels = f.readAll();
    EXPECT_TRUE(labels.contains("AB123CD"));
    EXPECT_TRUE(labels.contains("POST.")) << labels.constData();
    EXPECT_FALSE(labels.contains("ANT.")) << labels.constData();
    EXPECT_TRUE(w->isVisible());
}

// ---- move to used stock and disposal ----------------------------------------------------------

struct ProcedureCase
{
    const char *name;
    const char *button;
    QMessageBox::StandardButton answer;
    // Marks the set disposed in the database before the editor opens.
    bool alreadyDisposed;
    QString expectedState;
    QString error; // %1: the set's key
    // The state chkStock must show after the procedure.
    bool storedTicked;
};

// Readable case names in test listings.
void PrintTo(const ProcedureCase &c, std::ostream *os)
{
    *os << c.name;
}

class EditorProcedures : public EditorTest, public ::testing::WithParamInterface<ProcedureCase>
{
protected:
    QString state(int id)
    {
        // Example: a stored AB123CD set reads AB123CD/SN; after a move to used the plate is null
        // and DATA_USATO set, giving -/SN/U; a disposed set without a plate and with both flags N
        // gives -/NN/D.
        return committed(u"select coalesce(TARGA, '-') || '/' || coalesce(FLG_STOCK, '') || coalesce(FLG_MONTATE, '')"
                         " || trim(iif(DATA_USATO is null, '', '/U')) || trim(iif(DATA_SMALTIMENTO is null, '', '/D'))"
                         " from GOMME where ID_TRENO_GOMMA = :id"_s,
                         {{u"id"_s, id}})
            .toString();
    }
};

TEST_P(EditorProcedures, StateAfterTheQuestion)
{
    const ProcedureCase c = GetParam();
    // A mounted set beside the stored one under test.
    mounted(u"AB123CD"_s, u"EST"_s);
    const int key = stored(u"AB123CD"_s, u"INV"_s);
    if (c.alreadyDisposed)
        testDb.exec(u"update GOMME set DATA_SMALTIMENTO = '2026-01-01' where ID_TRENO_GOMMA = %1"_s.arg(key));
    auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
    w->CaricaTreno(key);
    w->show();
    part<QDoubleSpinBox>(*w, u"battAntSX"_s)->setValue(4.0); // a pending edit: saved first when the answer is Yes
    // The answer to the procedure's confirmation question.
    rovenzia::Dialogs::queueAnswer(c.answer);
    w->findChild<QPushButton *>(QString::fromUtf8(c.button))->click();

    EXPECT_EQ(state(key), c.expectedState);
    EXPECT_TRUE(w->isVisible());
    const auto &shown = rovenzia::Dialogs::shownMessages();
    // One message is the question; a second is the error that follows it.
    ASSERT_EQ(shown.size(), c.error.isEmpty() ? 1 : 2);
    EXPECT_TRUE(shown[0].caption.startsWith(u"Rovenzia - "_s)) << shown[0].caption.toStdString();
    if (!c.error.isEmpty()) {
        EXPECT_EQ(shown[1].kind, rovenzia::Dialogs::Kind::Error);
        EXPECT_EQ(shown[1].text, c.error.arg(key));
    }
    const double depth = committed(u"select BATTI_SX_ANT from GOMME where ID_TRENO_GOMMA = %1"_s.arg(key)).toDouble();
    // 4.0 when Yes saved the pending edit first, even where the disposal is then refused; 2.5 when
    // No left it unsaved.
    EXPECT_DOUBLE_EQ(depth, c.answer == QMessageBox::Yes ? 4.0 : 2.5);
    // The window shows the set as the procedure left it.
    if (c.answer == QMessageBox::Yes && c.error.isEmpty()) {
        EXPECT_TRUE(part<QLineEdit>(*w, u"teTarga"_s)->text().isEmpty());
        EXPECT_EQ(part<QLineEdit>(*w, u"DBEdit1"_s)->text(), QString::number(key));
        EXPECT_FALSE(part<db::DataSet>(*w, u"dtDettaglioGomme"_s)->isEditing());
    }
    EXPECT_EQ(part<QCheckBox>(*w, u"chkStock"_s)->isChecked(), c.storedTicked);
}

// MoveToUsed gives -/SN/U; answered No, the set stays AB123CD/SN; Disposal gives -/NN/D and clears
// chkStock; disposing a disposed set keeps AB123CD/SN/D and shows the error with the set's key.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorProcedures,
    ::testing::Values(
        ProcedureCase{"MoveToUsed", "btnSpostaUsato", QMessageBox::Yes, false, u"-/SN/U"_s, {}, true},
        ProcedureCase{"MoveToUsedAnsweredNo", "btnSpostaUsato", QMessageBox::No, false, u"AB123CD/SN"_s, {}, true},
        ProcedureCase{"Disposal", "btnSmaltimento", QMessageBox::Yes, false, u"-/NN/D"_s, {}, false},
        ProcedureCase{"DisposalOfADisposedSetIsRefused", "btnSmaltimento", QMessageBox::Yes, true, u"AB123CD/SN/D"_s,
                      u"Smaltimento: il treno gomme %1 è già stato smaltito"_s, true}),
    [](const ::testing::TestParamInfo<ProcedureCase> &info) { return std::string(info.param.name); });

// Another workstation's change-over while the editor is open: the user is told
// the sets changed elsewhere, the set is read again, and the depths typed
// here survive for the next OK.
TEST_F(EditorTest, ASetChangedElsewhereIsReloadedKeepingTheUsersEdits)
{
    const int summer = mounted(u"AB123CD"_s, u"EST"_s);
    const int winter = stored(u"AB123CD"_s, u"INV"_s);
    TfrmDettaglioTrenoGomme w(context());
    w.CaricaTreno(summer);
    w.show();
    part<QDoubleSpinBox>(w, u"battAntSX"_s)->setValue(3.5);
    {
        // Scoped, so the other connection is gone before the OK below.
        auto other = testDb.secondConnection();
        // The change-over leaves the summer set with FLG_STOCK S, as checked below.
        other->execute(u"execute procedure CAMBIA_GOMME('AB123CD', %1, %2)"_s.arg(summer).arg(winter));
    }
    // The first OK reports the change and rereads the set instead of saving.
    part<QPushButton>(w, u"btnOk"_s)->click();
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().first().contains(u"modificate da un'altra postazione"_s));
    EXPECT_TRUE(w.isVisible());
    // The reread row shows S while the box keeps the 3.5 typed here.
    EXPECT_EQ(part<db::DataSet>(w, u"dtDettaglioGomme"_s)->fieldByName(u"FLG_STOCK"_s).asString(), u"S"_s);
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>(w, u"battAntSX"_s)->value(), 3.5);

    // Cleared so the second OK is checked alone.
    rovenzia::Dialogs::reset();
    part<QPushButton>(w, u"btnOk"_s)->click();
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(committed(u"select BATTI_SX_ANT from GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, summer}})
                         .toDouble(),
                     3.5);
    // The second save keeps the other workstation's S alongside the 3.5.
    EXPECT_EQ(committed(u"select FLG_STOCK from GOMME where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, summer}}).toString(),
              u"S"_s);
}

// A set another workstation deleted while it was edited here: OK says so,
// the window stays open with the typed location, nothing is written.
TEST_F(EditorTest, ASetDeletedElsewhereIsNotShownAsSaved)
{
    const int key = stored(u"AB123CD"_s, u"INV"_s);
    TfrmDettaglioTrenoGomme w(context());
    w.CaricaTreno(key);
    w.show();
    part<QLineEdit>(w, u"teUbicazione"_s)->setFocus();
    part<QLineEdit>(w, u"teUbicazione"_s)->selectAll();
    QTest::keyClicks(part<QLineEdit>(w, u"teUbicazione"_s), u"B12"_s);
    // The delete runs through testsupport::OtherWorkstation on the same database path.
    testsupport::OtherWorkstation(testDb.path()).run(u"delete from GOMME where ID_TRENO_GOMMA = %1;"_s.arg(key));
    QTest::mouseClick(part<QPushButton>(w, u"btnOk"_s), Qt::LeftButton);
    testsupport::expectOnlyMessage(testsupport::RecordGoneOnSave);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(part<db::DataSet>(w, u"dtDettaglioGomme"_s)->isEditing());
    EXPECT_EQ(part<QLineEdit>(w, u"teUbicazione"_s)->text(), u"B12"_s);
    // Zero rows: the save did not put the deleted set back.
    EXPECT_EQ(committed(u"select count(*) from GOMME"_s).toInt(), 0);
}

// The editor on a saved set, on the screen and ready for the keyboard.
bool openedOnScreen(TfrmDettaglioTrenoGomme &w, int key)
{
    // Returns whether the window became active; keys reach only a focused widget in the active
    // window.
    w.CaricaTreno(key);
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

// Another workstation replaced the set open here by a new one: OK says this
// set was deleted elsewhere and re-creates nothing; the window stays.
TEST_F(EditorTest, ASetReplacedElsewhereIsSaidToBeDeleted)
{
    const int winter = stored(u"AB123CD"_s, u"INV"_s);
    TfrmDettaglioTrenoGomme w(context());
    ASSERT_TRUE(openedOnScreen(w, winter));
    part<QDoubleSpinBox>(w, u"battAntSX"_s)->setFocus();
    QTest::keyClick(part<QDoubleSpinBox>(w, u"battAntSX"_s), Qt::Key_Up); // 2.5 -> 3.5
    // With a step of 0.5, two presses lift 2.5 to 3.5.
    QTest::keyClick(part<QDoubleSpinBox>(w, u"battAntSX"_s), Qt::Key_Up);
    int replacement = 0;
    {
        auto other = testDb.secondConnection();
        // Deletes the set open here, then inserts a new set with the same plate, type, sizes and
        // flags under a new key.
        other->execute(u"execute procedure ELIMINA_GOMME(%1)"_s.arg(winter));
        replacement = other
                          ->execute(u"insert into GOMME (TARGA, COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO,"
                                    " FLG_STOCK, FLG_MONTATE) values ('AB123CD', 'INV', '205', '55', '16', 'S', 'N')"
                                    " returning ID_TRENO_GOMMA"_s)
                          .value(u"ID_TRENO_GOMMA"_s)
                          .toInt();
    }
    QTest::mouseClick(part<QPushButton>(w, u"btnOk"_s), Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{u"Il treno gomme è stato eliminato da un'altra postazione."_s});
    EXPECT_TRUE(w.isVisible());
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>(w, u"battAntSX"_s)->value(), 3.5);
    // list() joins every remaining key; only the replacement's means the save neither wrote under
    // the old key nor added a row.
    EXPECT_EQ(committed(u"select list(ID_TRENO_GOMMA) from GOMME"_s).toString(), QString::number(replacement));
}
