// Editors open on a record that another workstation, a process of its own
// over TCP, deletes, re-keys or holds locked meanwhile: the user types and
// saves, is told in Italian, keeps what was typed, and nothing is shown or
// stored as saved; once the other workstation lets go of a held record, the
// next save goes through.
#include "tests/server/ServerFixture.h"

#include "agenda/EventEditorU.h"
#include "agenda/MainU.h"
#include "agenda/PersLabelsU.h"
#include "app/ConfigU.h"
#include "customers/AnagraficaDettU.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "customers/VeicoliClienteU.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/planner/Planner.h"
#include "sales/DettaglioArticoloMagazzinoU.h"
#include "sales/DettaglioPreventivoU.h"
#include "tests/support/EngineTexts.h"
#include "tests/support/ModalScript.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowParts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

const QString kTyped = u"NUOVO 7"_s;

// What the test does while the editor is open: the window, and the dataset
// whose record it edits.
using EditorAction = std::function<void(QWidget &, db::DataSet &)>;
// Opens the editor on record 7 as the user does, runs the action while it
// is open, and closes it.
using EditorOpener = std::function<void(rovenzia::AppContext &, const EditorAction &)>;

// Where the user types, and what the screen shows there afterwards.
struct UserInput
{
    std::function<void(QWidget &, const QString &)> type;
    std::function<QString(QWidget &)> shown;
};

struct ElsewhereCase
{
    const char *name;
    QStringList rows; // besides the fixture's customer 00001 and its vehicle AB123CD
    EditorOpener open;
    QStringList other; // the other workstation's commands once the editor is open
    UserInput input;
    const char *confirm; // the button that saves
    // SQL on the typed value (:typed): how many rows hold it (a record gone),
    // or the saved value of its field (a record held).
    QString savedAs;
    QString release; // how the other workstation lets go of a held record
};

void PrintTo(const ElsewhereCase &c, std::ostream *os)
{
    *os << c.name;
}

void activate(QWidget &window)
{
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A window of its own, loaded by `load`, shown and active; `record` gives
// the dataset the test acts on.
template <class Window>
EditorOpener windowOn(std::function<void(Window &)> load, std::function<db::DataSet &(Window &)> record)
{
    return [load, record](rovenzia::AppContext &context, const EditorAction &act) {
        Window window(context);
        load(window);
        window.show();
        activate(window);
        act(window, record(window));
    };
}

template <class Window>
EditorOpener windowOn(std::function<void(Window &)> load, db::DataSet *Window::*record)
{
    return windowOn<Window>(load, [record](Window &window) -> db::DataSet & { return *(window.*record); });
}

// The same, the window's dataset found by its objectName.
template <class Window>
EditorOpener windowOn(std::function<void(Window &)> load, const char16_t *record)
{
    return windowOn<Window>(load, [record](Window &window) -> db::DataSet & {
        return *testsupport::part<db::DataSet>(window, QString::fromUtf16(record));
    });
}

// The configuration window on its brands page.
void openBrands(rovenzia::AppContext &context, const EditorAction &act)
{
    TfrmConfig window(context);
    testsupport::part<QTabWidget>(window, u"pgcConfigurazione"_s)
        ->setCurrentWidget(testsupport::part<QWidget>(window, u"tbsMarche"_s));
    window.show();
    activate(window);
    act(window, *context.brands());
}

// The appointment editor, opened by a double click on the appointment in
// the agenda, closed with "Annulla" once the test has acted.
void openAppointment(rovenzia::AppContext &context, const EditorAction &act)
{
    context.setClock([] { return QDateTime(QDate(2025, 5, 7), QTime(7, 30)); });
    TfrmPersLabels labels(context);
    TfrmMainAgenda agenda(context);
    agenda.setLabelStore(&labels);
    agenda.ApriDati(true);
    agenda.VaiAOggi();
    agenda.resize(1000, 700);
    agenda.show();
    activate(agenda);
    testsupport::ModalScript script;
    script.then<TcxSchedulerEventCustomEditor>([&](TcxSchedulerEventCustomEditor &editor) {
        activate(editor);
        act(editor, *testsupport::part<db::DataSet>(agenda, u"tbEvents"_s));
        testsupport::part<QPushButton>(editor, u"btnCancel"_s)->click();
    });
    const QRect item = testsupport::part<rovenzia::Planner>(agenda, u"DBPlanner"_s)->itemRect(7);
    ASSERT_FALSE(item.isEmpty());
    QTest::mouseDClick(testsupport::part<rovenzia::Planner>(agenda, u"DBPlanner"_s)->viewport(), Qt::LeftButton, {},
                       item.center());
    ASSERT_TRUE(script.finished()) << "the editor did not open";
    // Closed without saving: the agenda does not show the typed subject.
    const rovenzia::PlannerItem *shown = testsupport::part<rovenzia::PlannerModel>(agenda, u"DBDaySource"_s)->item(7);
    EXPECT_TRUE(shown == nullptr || shown->caption != kTyped);
}

UserInput box(const char *name)
{
    return {[name](QWidget &window, const QString &text) {
                auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(name));
                ASSERT_NE(edit, nullptr) << name;
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, text);
            },
            [name](QWidget &window) { return window.findChild<QLineEdit *>(QString::fromLatin1(name))->text(); }};
}

// The description cell of a brand in the configuration window's grid.
UserInput brandDescription(const QString &code)
{
    auto cell = [code](QWidget &window) {
        auto *grid = testsupport::part<QTableView>(window, u"gridMarche"_s);
        const QAbstractItemModel *model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == code)
                return std::pair{grid, model->index(row, 1)};
        return std::pair{grid, QModelIndex()};
    };
    return {[cell](QWidget &window, const QString &text) {
                const auto [grid, index] = cell(window);
                ASSERT_TRUE(index.isValid());
                ASSERT_TRUE(testsupport::typeInCell(grid, index, text));
            },
            [cell](QWidget &window) { return cell(window).second.data().toString(); }};
}

const EditorOpener kQuote = windowOn<TfrmDettaglioPreventivo>([](auto &w) { w.ApriPreventivo(7); }, u"dtPreventivo");
const QString kQuoteRow = u"insert into G_PREVENTIVI (ID_PREVENTIVO, NUMERO, COD_UTENTE, DATA_PREV, CODICE_CLIENTE, "
                          "RAGIONE_SOCIALE, TARGA) values (7, 1, 'ADMIN', '2025-05-07', '00001', 'ROSSI', 'AB123CD')"_s;

// The vehicles of customer 00001, the first one clicked in the list.
const EditorOpener kVehicle = windowOn<TfrmVeicoliCliente>(
    [](TfrmVeicoliCliente &w) {
        w.CaricaVeicoli(u"00001"_s);
        w.show();
        auto *grid = testsupport::part<db::DataSetGrid>(w, u"gridVeicoliCliente"_s);
        testsupport::clickCell(grid, grid->model()->index(0, 0));
    },
    u"dtVeicoli");
const EditorOpener kCustomer =
    windowOn<TfrmAnagraficaDett>([](auto &w) { w.ApriCliente(u"00001"_s); }, u"tbClienti");

const ElsewhereCase kGoneCases[] = {
    {"Appointment",
     {u"insert into AGD_EVENTS (ID, EVENT_START, EVENT_FINISH, CAPTION, RAGSOCIALE, TARGA, LABELCOLOR, IDCLIENTE) "
      "values (7, '2025-05-07 08:00', '2025-05-07 09:00', 'Cambio gomme', 'ROSSI', 'AB123CD', 1475574, '00001')"_s},
     openAppointment,
     {u"sql delete from AGD_EVENTS where ID = 7"_s},
     box("teSubject"),
     "btnOk",
     u"select count(*) from AGD_EVENTS where CAPTION = :typed"_s,
     {}},
    {"Quote",
     {kQuoteRow},
     kQuote,
     {u"sql execute procedure ELIMINA_PREVENTIVO(7)"_s},
     box("teIndirizzo"),
     "btnSalva",
     u"select count(*) from G_PREVENTIVI where INDIRIZZO = :typed"_s,
     {}},
    {"VehicleRenamedElsewhere",
     {},
     kVehicle,
     {u"sql update VEICOLI set TARGA = 'ZZ999ZZ' where TARGA = 'AB123CD'"_s},
     box("teModello"),
     "btnSalva",
     u"select count(*) from VEICOLI where MODELLO = :typed"_s,
     {}},
    // The value the user types over was changed and committed elsewhere.
    {"VehicleModelChangedElsewhere",
     {},
     kVehicle,
     {u"sql update VEICOLI set MODELLO = 'PUNTO ALTRA' where TARGA = 'AB123CD'"_s},
     box("teModello"),
     "btnSalva",
     u"select count(*) from VEICOLI where MODELLO = :typed"_s,
     {}},
    {"CustomerPhoneChangedElsewhere",
     {u"update CLIENTI set TELEFONO = '02 1234' where CODICE_CLIENTE = '00001'"_s},
     kCustomer,
     {u"sql update CLIENTI set TELEFONO = '02 9999' where CODICE_CLIENTE = '00001'"_s},
     box("teTelefono"),
     "btnOk",
     u"select count(*) from CLIENTI where TELEFONO = :typed"_s,
     {}},
    {"CustomerPhoneSetElsewhere", // it had none when the window read it
     {},
     kCustomer,
     {u"sql update CLIENTI set TELEFONO = '02 9999' where CODICE_CLIENTE = '00001'"_s},
     box("teTelefono"),
     "btnOk",
     u"select count(*) from CLIENTI where TELEFONO = :typed"_s,
     {}},
    {"TyreSet",
     {u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, "
      "FLG_MONTATE, FLG_STOCK, UBICAZIONE) values (7, 'AB123CD', 'INV', '205', '55', '16', 'N', 'S', 'A1')"_s},
     windowOn<TfrmDettaglioTrenoGomme>([](auto &w) { w.CaricaTreno(7); }, u"dtDettaglioGomme"),
     {u"sql delete from GOMME where ID_TRENO_GOMMA = 7"_s},
     box("teUbicazione"),
     "btnOk",
     u"select count(*) from GOMME where UBICAZIONE = :typed"_s,
     {}},
    {"BrandRecodedElsewhere",
     {},
     openBrands,
     {u"sql update MARCHE set COD_MARCA = 'PIR' where COD_MARCA = 'PIRELLI'"_s},
     brandDescription(u"PIRELLI"_s),
     "btnRegistra",
     u"select count(*) from MARCHE where DESCRIZIONE = :typed"_s,
     {}},
};

const ElsewhereCase kHeldCases[] = {
    {"ArticleReleasedByRollback",
     {u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_MARCA, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, "
      "COD_TIPO_GOMME, GIACENZA, PREZZO_LISTINO, DESCRIZIONE) "
      "values (7, 'P205', 'PIRELLI', '205', '55', '16', 'EST', 4, 100, 'Cinturato')"_s},
     windowOn<TfrmDettaglioArticoloMagazzino>([](auto &w) { w.ApriArticolo(7); }, u"dtDettaglioMagazzino"),
     {u"begin"_s, u"sql update G_MAGAZZINO set GIACENZA = 99 where ID_MAGAZZINO = 7"_s},
     box("teDescrizione"),
     "btnOk",
     u"select DESCRIZIONE from G_MAGAZZINO where ID_MAGAZZINO = 7"_s,
     u"rollback"_s},
    {"QuoteReleasedByCommit",
     {kQuoteRow},
     kQuote,
     {u"begin"_s, u"sql update G_PREVENTIVI set NOTE = 'altrove' where ID_PREVENTIVO = 7"_s},
     box("teIndirizzo"),
     "btnSalva",
     u"select INDIRIZZO from G_PREVENTIVI where ID_PREVENTIVO = 7"_s,
     u"commit"_s},
};

class ElsewhereTest : public ServerTest, public ::testing::WithParamInterface<ElsewhereCase>
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        keepDialogsOpen(); // the appointment editor is modal
        for (const QString &sql : GetParam().rows)
            serverDb.exec(sql);
        m_other = otherWorkstation();
    }
    void TearDown() override
    {
        m_other.reset();
        ServerTest::TearDown();
    }

    // The other workstation's commands, each answered "OK".
    void otherDoes(const QStringList &commands)
    {
        for (const QString &command : commands)
            ASSERT_EQ(m_other->run(command), QStringList{u"OK"_s}) << command.toStdString();
    }
    void save(QWidget &window)
    {
        auto *button = window.findChild<QPushButton *>(QString::fromLatin1(GetParam().confirm));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QVariant saved() { return committed(GetParam().savedAs, {{u"typed"_s, kTyped}}); }

    // The editor open, the other workstation acts, the user types and saves
    // and is refused with `message`: the editor stays open, in edit, with
    // what was typed. `then` runs while it is still open.
    void refusedSave(const QString &message, const std::function<void(QWidget &)> &then = {})
    {
        const ElsewhereCase &c = GetParam();
        bool acted = false;
        c.open(context(), [&](QWidget &window, db::DataSet &record) {
            acted = true;
            otherDoes(c.other);
            c.input.type(window, kTyped);
            save(window);
            testsupport::expectOnlyMessage(message);
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(record.isEditing()) << "shown as saved";
            EXPECT_EQ(c.input.shown(window), kTyped);
            if (then)
                then(window);
        });
        EXPECT_TRUE(acted) << "the editor did not open";
    }

private:
    std::unique_ptr<Workstation> m_other;
};

class EditedElsewhere : public ElsewhereTest
{
};

class HeldElsewhere : public ElsewhereTest
{
};

} // namespace

// The record goes while the editor is open; the user then types and saves.
TEST_P(EditedElsewhere, TheUserIsToldAndKeepsWhatWasTyped)
{
    refusedSave(testsupport::RecordGoneOnSave);
    EXPECT_EQ(saved().toInt(), 0) << "saved somewhere after all";
}

INSTANTIATE_TEST_SUITE_P(Server, EditedElsewhere, ::testing::ValuesIn(kGoneCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// Another workstation changes one column of the record while the user
// changes another: both changes are kept.
struct MergeCase
{
    const char *name;
    EditorOpener open;
    QString other;   // the other workstation's change
    UserInput input; // the user's
    const char *confirm;
    QString bothKept; // SQL: 1 when the row holds both changes (:typed the user's)
};

void PrintTo(const MergeCase &c, std::ostream *os)
{
    *os << c.name;
}

const MergeCase kMergeCases[] = {
    {"VehicleMakeAndModel",
     kVehicle,
     u"sql update VEICOLI set MARCA = 'LANCIA' where TARGA = 'AB123CD'"_s,
     box("teModello"),
     "btnSalva",
     u"select count(*) from VEICOLI where TARGA = 'AB123CD' and MARCA = 'LANCIA' and MODELLO = :typed"_s},
    {"CustomerMobileAndPhone",
     kCustomer,
     u"sql update CLIENTI set CELLULARE = '333 1234' where CODICE_CLIENTE = '00001'"_s,
     box("teTelefono"),
     "btnOk",
     u"select count(*) from CLIENTI where CODICE_CLIENTE = '00001' and CELLULARE = '333 1234' "
     "and TELEFONO = :typed"_s},
};

class MergedElsewhere : public ServerTest, public ::testing::WithParamInterface<MergeCase>
{
};

} // namespace

TEST_P(MergedElsewhere, AChangeToAnotherColumnIsKept)
{
    const MergeCase &c = GetParam();
    keepDialogsOpen();
    auto other = otherWorkstation();
    bool acted = false;
    c.open(context(), [&](QWidget &window, db::DataSet &record) {
        acted = true;
        ASSERT_EQ(other->run(c.other), QStringList{u"OK"_s});
        c.input.type(window, kTyped);
        QTest::mouseClick(window.findChild<QPushButton *>(QString::fromLatin1(c.confirm)), Qt::LeftButton);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
        EXPECT_FALSE(record.isEditing());
    });
    EXPECT_TRUE(acted) << "the editor did not open";
    EXPECT_EQ(committed(c.bothKept, {{u"typed"_s, kTyped}}).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Server, MergedElsewhere, ::testing::ValuesIn(kMergeCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The other workstation holds an uncommitted change of the record: the save
// is refused in the user's words; once it commits or rolls back, the next
// save goes through.
TEST_P(HeldElsewhere, TheSaveIsRefusedThenWorksOnceReleased)
{
    refusedSave(testsupport::LockedElsewhere, [&](QWidget &window) {
        otherDoes({GetParam().release});
        rovenzia::Dialogs::reset();
        save(window);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    });
    EXPECT_EQ(saved().toString(), kTyped);
}

INSTANTIATE_TEST_SUITE_P(Server, HeldElsewhere, ::testing::ValuesIn(kHeldCases),
                         [](const auto &info) { return std::string(info.param.name); });
