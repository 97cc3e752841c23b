// The configuration window's data: lookup tables with their header sort, the
// users with hashed passwords, the login state, the company row and logo.
#include "tests/config/ConfigFixture.h"

#include "core/ConfigGrid.h"
#include "database/widgets/FieldBinder.h"
#include "tests/support/EngineTexts.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/UserInput.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

namespace {

// Returns the model only when the view really is a ConfigGrid; any other QTableView gives nullptr,
// which the first test checks with ASSERT_NE before it uses the model.
ConfigGridModel *modelOf(QTableView *view)
{
    auto *grid = dynamic_cast<ConfigGrid *>(view);
    return grid ? grid->gridModel() : nullptr;
}

QStringList column(db::DataSet *ds, const QString &field)
{
    // Fetches every record first so that recordCount covers the whole result and not just the part
    // read so far; the values come back as strings in the dataset's current order, which is what
    // the sort checks compare.
    ds->fetchAll();
    QStringList values;
    for (int r = 0; r < ds->recordCount(); ++r)
        values.append(ds->valueAt(r, field).toString());
    return values;
}

using testsupport::clickHeader;
using testsupport::typeInCell;

// The window on the screen with one of its tabs in front, ready for the mouse.
void showTab(TfrmConfig &w, QWidget *tab)
{
    // The tab is brought to the front before the window is shown, so the window appears with that
    // tab already current.
    testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->setCurrentWidget(tab);
    w.show();
    // Makes the window active so that real mouse clicks, key presses and focus checks reach its
    // widgets; if the window never becomes active, the failure is recorded but the caller carries
    // on.
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Fires an action and swallows rovenzia::SilentAbort, so an action that ends by aborting, such as
// a declined delete or a refused post, lets the test go on to check the state; any other exception
// still propagates.
void trigger(QAction *action)
{
    try {
        action->trigger();
    } catch (const rovenzia::SilentAbort &) {
    }
}

} // namespace

// ---- lookup tables -------------------------------------------------------------

TEST_F(ConfigTest, LookupGridInsertsEditsTheKeyAndDeletesAfterTheQuestion)
{
    // connectedWindow comes from the fixture and returns a window that is already connected to the
    // test database; MARCHE starts empty here.
    TfrmConfig &w = connectedWindow();
    showTab(w, testsupport::part<QWidget>(w, u"tbsMarche"_s));
    ConfigGridModel *model = modelOf(testsupport::part<QTableView>(w, u"gridMarche"_s));
    ASSERT_NE(model, nullptr);
    // While it is in scope, the tester checks every signal and row change the model makes, and
    // reports problems as warnings rather than failing the test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);

    ASSERT_TRUE(testsupport::part<QAction>(w, u"DataSetInsert1"_s)->isEnabled());
    // With the table empty, inserting gives exactly one row, and the dataset in insert state
    // enables Registra.
    testsupport::part<QAction>(w, u"DataSetInsert1"_s)->trigger();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_TRUE(testsupport::part<QAction>(w, u"Registra"_s)->isEnabled());
    // typeInCell returns false when the cell cannot be edited, which stops the test before it
    // checks the values.
    ASSERT_TRUE(typeInCell(testsupport::part<QTableView>(w, u"gridMarche"_s), model->index(0, 0), u"MICH"_s));
    ASSERT_TRUE(typeInCell(testsupport::part<QTableView>(w, u"gridMarche"_s), model->index(0, 1), u"Michelin"_s));
    testsupport::part<QAction>(w, u"Registra"_s)->trigger();
    EXPECT_EQ(testDb.value(u"select DESCRIZIONE from MARCHE where COD_MARCA = 'MICH'"_s).toString(), u"Michelin"_s);
    EXPECT_EQ(model->rowCount(), 1);

    // The key itself may change: the row is found by its old value.
    ASSERT_TRUE(typeInCell(testsupport::part<QTableView>(w, u"gridMarche"_s), model->index(0, 0), u"MICHELIN"_s));
    // The second save goes through the button rather than the action; the old code's count of 0
    // and the new code's row show the record was updated in place, found by its old key, and not
    // inserted again.
    QTest::mouseClick(testsupport::part<QPushButton>(w, u"btnRegistra"_s), Qt::LeftButton);
    EXPECT_EQ(testDb.value(u"select count(*) from MARCHE where COD_MARCA = 'MICH'"_s).toInt(), 0);
    EXPECT_EQ(testDb.value(u"select DESCRIZIONE from MARCHE where COD_MARCA = 'MICHELIN'"_s).toString(), u"Michelin"_s);

    // Both No and Cancel are refusals: each pass clears the recorded dialogs, queues the answer,
    // and expects exactly one confirmation, with the table and the model still holding their
    // single row.
    for (auto answer : {QMessageBox::No, QMessageBox::Cancel}) {
        rovenzia::Dialogs::reset();
        rovenzia::Dialogs::queueAnswer(answer);
        trigger(testsupport::part<QAction>(w, u"DataSetDelete1"_s));
        ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
        EXPECT_EQ(rovenzia::Dialogs::shownMessages()[0].text, u"Attenzione: confermi cancellazione del record?"_s);
        EXPECT_EQ(testDb.value(u"select count(*) from MARCHE"_s).toInt(), 1);
        EXPECT_EQ(model->rowCount(), 1);
    }
    // Only Yes deletes, and the row leaves the database and the model together.
    rovenzia::Dialogs::reset();
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    trigger(testsupport::part<QAction>(w, u"DataSetDelete1"_s));
    EXPECT_EQ(testDb.value(u"select count(*) from MARCHE"_s).toInt(), 0);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(ConfigTest, NumbersTypedInAGridReadWithACommaOrAPoint)
{
    TfrmConfig &w = connectedWindow();
    showTab(w, testsupport::part<QWidget>(w, u"tbsLarghezza"_s));
    ConfigGridModel *model = modelOf(testsupport::part<QTableView>(w, u"gridLarghezze"_s));
    testsupport::part<QAction>(w, u"DataSetInsert1"_s)->trigger();
    ASSERT_TRUE(typeInCell(testsupport::part<QTableView>(w, u"gridLarghezze"_s), model->index(0, 0), u"205"_s));
    // A comma is read as the decimal separator: 205,5 is stored as 205.5 and is shown back with a
    // comma.
    ASSERT_TRUE(typeInCell(testsupport::part<QTableView>(w, u"gridLarghezze"_s), model->index(0, 1), u"205,5"_s));
    testsupport::part<QAction>(w, u"Registra"_s)->trigger();
    EXPECT_DOUBLE_EQ(testDb.value(u"select VALORE from LARGHEZZA"_s).toDouble(), 205.5);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), u"205,5"_s);
    // A point is accepted as well, so 205.25 is stored as typed.
    ASSERT_TRUE(typeInCell(testsupport::part<QTableView>(w, u"gridLarghezze"_s), model->index(0, 1), u"205.25"_s));
    testsupport::part<QAction>(w, u"Registra"_s)->trigger();
    EXPECT_DOUBLE_EQ(testDb.value(u"select VALORE from LARGHEZZA"_s).toDouble(), 205.25);
    // A cell's edit comes from a slot of the view: the error is shown there.
    ASSERT_TRUE(typeInCell(testsupport::part<QTableView>(w, u"gridLarghezze"_s), model->index(0, 1), u"largo"_s));
    // The error from the bad value is recorded as a dialog message naming the field, and the cell
    // keeps 205.25, shown with a comma.
    ASSERT_FALSE(rovenzia::Dialogs::shownMessages().isEmpty());
    EXPECT_EQ(rovenzia::Dialogs::shownMessages().last().text, u"VALORE: valore non valido"_s);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), u"205,25"_s);
}

TEST_F(ConfigTest, HeaderClicksOrderTheLookupQueryAndEveryListThatUsesIt)
{
    // The codes A, B and C carry the descriptions zeta, alfa and mu, so the order by code differs
    // from the order by description in both directions.
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('A', 'zeta')"_s);
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('B', 'alfa')"_s);
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('C', 'mu')"_s);
    TfrmConfig &w = connectedWindow();
    showTab(w, testsupport::part<QWidget>(w, u"tbsMarche"_s));

    // A lookup list of another window over the same data source.
    db::DataSet vehicles(w.context().database());
    vehicles.setSql(u"select * from VEICOLI"_s);
    db::FieldBinder binder(&vehicles);
    QComboBox combo;
    // The combo is bound to the same brands dataset that the grid shows, so any reordering of that
    // dataset must show up in the combo without it being touched.
    binder.bindLookup(&combo, u"COD_MARCA"_s, w.context().brands(), u"COD_MARCA"_s, u"DESCRIZIONE"_s);
    // The helper reads the combo from index 1 onwards, so item 0 is not part of any comparison.
    auto comboTexts = [&combo] {
        QStringList t;
        for (int i = 1; i < combo.count(); ++i)
            t.append(combo.itemText(i));
        return t;
    };
    // Before any click the list follows the default order by code, A, B, C, which gives zeta,
    // alfa, mu.
    EXPECT_EQ(comboTexts(), (QStringList{u"zeta"_s, u"alfa"_s, u"mu"_s}));

    QHeaderView *header = testsupport::part<QTableView>(w, u"gridMarche"_s)->horizontalHeader();
    // Clicking the description header rewrites the second line of the query; value(1) is the line
    // after the first newline, and an empty string if there is none.
    clickHeader(testsupport::part<QTableView>(w, u"gridMarche"_s), 1);
    EXPECT_EQ(w.context().brands()->sql().split(u'\n').value(1), u"ORDER BY DESCRIZIONE"_s);
    // Ascending by description gives alfa, mu, zeta, so the codes read B, C, A, and the combo
    // follows without being refreshed by the test.
    EXPECT_EQ(column(w.context().brands(), u"COD_MARCA"_s), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
    EXPECT_EQ(comboTexts(), (QStringList{u"alfa"_s, u"mu"_s, u"zeta"_s}));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // A second click on the same section flips the sort to descending: zeta, mu, alfa, so the
    // codes read A, C, B.
    clickHeader(testsupport::part<QTableView>(w, u"gridMarche"_s), 1);
    EXPECT_EQ(w.context().brands()->sql().split(u'\n').value(1), u"ORDER BY DESCRIZIONE DESC"_s);
    EXPECT_EQ(column(w.context().brands(), u"COD_MARCA"_s), (QStringList{u"A"_s, u"C"_s, u"B"_s}));
    EXPECT_EQ(comboTexts(), (QStringList{u"zeta"_s, u"mu"_s, u"alfa"_s}));

    // The order survives a reconnection.
    testsupport::part<QPushButton>(w, u"btnConnect"_s)->click();
    ASSERT_TRUE(w.IsConnected());
    EXPECT_EQ(column(w.context().brands(), u"COD_MARCA"_s), (QStringList{u"A"_s, u"C"_s, u"B"_s}));

    clickHeader(testsupport::part<QTableView>(w, u"gridMarche"_s), 0);
    // The whole query is checked here: the base select plus exactly one ORDER BY line, so the
    // earlier descending clause has been replaced rather than added to.
    EXPECT_EQ(w.context().brands()->sql(), u"SELECT * FROM MARCHE\nORDER BY COD_MARCA"_s);
    EXPECT_EQ(column(w.context().brands(), u"COD_MARCA"_s), (QStringList{u"A"_s, u"B"_s, u"C"_s}));

    // Sorting one table leaves the others alone; the users grid does not sort.
    EXPECT_EQ(w.context().categories()->sql(), u"SELECT * FROM CATEGORIA\nORDER BY COD_CATEGORIA"_s);
    // The users query is captured before the header click so that it can be compared unchanged
    // afterwards.
    const QString usersSql = w.context().users()->sql();
    showTab(w, testsupport::part<QWidget>(w, u"tsUtenti"_s));
    clickHeader(testsupport::part<QTableView>(w, u"DBAdvGrid1"_s), 1);
    EXPECT_EQ(w.context().users()->sql(), usersSql);
}

TEST_F(ConfigTest, InserisciIsEnabledOnlyOnTabsWithADataset)
{
    TfrmConfig &w = connectedWindow();
    // The tabs in the order the tab widget holds them, each with whether Insert must be enabled
    // when that tab is current; the company and users tabs count as having a dataset.
    const QList<std::pair<QWidget *, bool>> tabs{{testsupport::part<QWidget>(w, u"tsAzienda"_s), true},
                                                 {testsupport::part<QWidget>(w, u"tbsMarche"_s), true},
                                                 {testsupport::part<QWidget>(w, u"tbsLarghezza"_s), true},
                                                 {testsupport::part<QWidget>(w, u"tbsAltezze"_s), true},
                                                 {testsupport::part<QWidget>(w, u"tbsRaggio"_s), true},
                                                 {testsupport::part<QWidget>(w, u"tbsCategorie"_s), true},
                                                 {testsupport::part<QWidget>(w, u"tsPreferenzeStampa"_s), false},
                                                 {testsupport::part<QWidget>(w, u"tsAgenda"_s), false},
                                                 {testsupport::part<QWidget>(w, u"tsMailingSMS"_s), false},
                                                 {testsupport::part<QWidget>(w, u"tbsNumeratoreClientiPrev"_s), false},
                                                 {testsupport::part<QWidget>(w, u"tsUtenti"_s), true}};
    // Checking the count first makes the loop cover every tab, so a tab added later fails here
    // instead of going untested.
    ASSERT_EQ(testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i) {
        testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->setCurrentIndex(i);
        // Also confirms the tab order, because the expected flag is matched to the tab by its
        // index.
        EXPECT_EQ(testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->currentWidget(), tabs[i].first);
        // On failure the tab's caption is printed, which names the tab that went wrong.
        EXPECT_EQ(testsupport::part<QAction>(w, u"DataSetInsert1"_s)->isEnabled(), tabs[i].second)
            << testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->tabText(i).toStdString();
    }
    // In Qt tab text a single & marks a keyboard mnemonic, so the caption at index 8 holds a
    // doubled && in order to show one literal ampersand.
    EXPECT_EQ(testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->tabText(8),
              u"Mailing && SMS"_s); // shown as "Mailing & SMS"
}

TEST_F(ConfigTest, ChangingTabShowsWhatAnotherProgramChanged)
{
    // The user row exists before the window connects, and the update at 205 is made behind the
    // window's back, after it has loaded its data.
    testDb.exec(u"insert into G_UTENTI (COD_UTENTE, NOME, IS_ADMIN) values ('ANNA', 'Anna', 'N')"_s);
    TfrmConfig &w = connectedWindow();
    testDb.exec(u"update G_UTENTI set NOME = 'Anna Bianchi' where COD_UTENTE = 'ANNA'"_s);
    // Only the tab change happens between the outside update and the check, so it is switching
    // tabs that rereads the users and shows the new name in column 1.
    testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
        ->setCurrentWidget(testsupport::part<QWidget>(w, u"tsUtenti"_s));
    ConfigGridModel *model = modelOf(testsupport::part<QTableView>(w, u"DBAdvGrid1"_s));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), u"Anna Bianchi"_s);
}

TEST_F(ConfigTest, CancellingAnEditKeepsOtherWindowsWork)
{
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('A', 'uno')"_s);
    TfrmConfig &w = connectedWindow();
    // Another window's work, done on the same connection just before.
    w.context().database().execute(
        u"insert into CATEGORIA (COD_CATEGORIA, DESCRIZIONE) values ('SUV', 'Fuoristrada')"_s);

    testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
        ->setCurrentWidget(testsupport::part<QWidget>(w, u"tbsMarche"_s));
    ConfigGridModel *model = modelOf(testsupport::part<QTableView>(w, u"gridMarche"_s));
    // setData on the model puts the brands dataset into edit state, which is what enables the
    // Cancel action.
    model->setData(model->index(0, 1), u"due"_s);
    ASSERT_TRUE(testsupport::part<QAction>(w, u"DataSetCancel1"_s)->isEnabled());
    testsupport::part<QAction>(w, u"DataSetCancel1"_s)->trigger();
    // Cancelling brings the cell back to the value stored in the database.
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), u"uno"_s);
    // The category row inserted earlier on the same connection is still there, and a second
    // connection sees it too, so cancelling the brand edit neither rolled back nor hid that other
    // work.
    EXPECT_EQ(w.context().database().selectValue(u"select count(*) from CATEGORIA"_s).toInt(), 1);
    EXPECT_EQ(testDb.secondConnection()->selectValue(u"select count(*) from CATEGORIA"_s).toInt(), 1);
}

// ---- users and login -----------------------------------------------------------

TEST_F(ConfigTest, UsersGridStoresAHashAndNeverShowsIt)
{
    TfrmConfig &w = connectedWindow();
    showTab(w, testsupport::part<QWidget>(w, u"tsUtenti"_s));
    ConfigGridModel *model = modelOf(testsupport::part<QTableView>(w, u"DBAdvGrid1"_s));
    // Every change the users grid makes while the row is added and edited is checked by the model
    // tester.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    testsupport::part<QAction>(w, u"DataSetInsert1"_s)->trigger();
    ASSERT_TRUE(typeInCell(testsupport::part<QTableView>(w, u"DBAdvGrid1"_s), model->index(0, 0), u"MARIO"_s));
    ASSERT_TRUE(typeInCell(testsupport::part<QTableView>(w, u"DBAdvGrid1"_s), model->index(0, 1), u"Mario Rossi"_s));
    // Column 2 takes the password as plain text; column 4 is a check box that the test toggles
    // with a click instead of typing.
    ASSERT_TRUE(typeInCell(testsupport::part<QTableView>(w, u"DBAdvGrid1"_s), model->index(0, 2), u"segreta"_s));
    testsupport::clickCheckBox(testsupport::part<QTableView>(w, u"DBAdvGrid1"_s), model->index(0, 4));
    testsupport::part<QAction>(w, u"Registra"_s)->trigger();

    // The stored value starts with the Argon2id prefix and does not contain the typed text, so
    // only a hash reached the table; the ticked box is stored as 'S'.
    const QString stored = testDb.value(u"select PASSWD from G_UTENTI where COD_UTENTE = 'MARIO'"_s).toString();
    EXPECT_TRUE(stored.startsWith(u"$argon2id$"_s)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(u"segreta"_s));
    EXPECT_EQ(testDb.value(u"select IS_ADMIN from G_UTENTI where COD_UTENTE = 'MARIO'"_s).toString(), u"S"_s);
    // None of the display, edit or tooltip roles exposes the hash; the display role returns the
    // fixed mask from ConfigGridModel::maskedPassword.
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole)})
        EXPECT_FALSE(model->data(model->index(0, 2), role).toString().contains(u"$argon2"_s));
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), ConfigGridModel::maskedPassword());

    // Three rounds of a right then a wrong password: a right one connects MARIO as administrator,
    // a wrong one clears userConnected, and each attempt gives the same result whatever came
    // before.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_TRUE(w.context().checkLogin(u"MARIO"_s, u"segreta"_s));
        EXPECT_TRUE(login().userConnected);
        EXPECT_TRUE(login().isAdmin);
        EXPECT_EQ(login().currentUser, u"MARIO"_s);
        EXPECT_FALSE(w.context().checkLogin(u"MARIO"_s, u"Segreta"_s));
        EXPECT_FALSE(login().userConnected);
    }
    EXPECT_FALSE(w.context().checkLogin(u"mario"_s, u"segreta"_s)); // codes compare with case
    // An empty password is refused even though the user exists.
    EXPECT_FALSE(w.context().checkLogin(u"MARIO"_s, QString()));
    EXPECT_FALSE(w.context().checkLogin(QString(40, u'M'), u"segreta"_s)); // longer than the column: refused, no error
    EXPECT_EQ(login().currentUser, u"MARIO"_s);                            // a refusal keeps the last user's code

    // A new password typed over the masked one replaces the hash; an empty entry keeps it.
    model->setData(model->index(0, 2), QString());
    EXPECT_FALSE(w.context().users()->isEditing());
    // A non-empty value replaces the hash once it is saved: the new password logs in and the old
    // one no longer does.
    model->setData(model->index(0, 2), u"nuova"_s);
    testsupport::part<QAction>(w, u"Registra"_s)->trigger();
    EXPECT_TRUE(w.context().checkLogin(u"MARIO"_s, u"nuova"_s));
    EXPECT_FALSE(w.context().checkLogin(u"MARIO"_s, u"segreta"_s));

    // Any other route into the table is hashed as well.
    w.context().users()->edit();
    w.context().users()->fieldByName(u"PASSWD"_s).setValue(u"terza"_s);
    w.context().users()->post();
    EXPECT_NE(testDb.value(u"select PASSWD from G_UTENTI where COD_UTENTE = 'MARIO'"_s).toString(), u"terza"_s);
    EXPECT_TRUE(w.context().checkLogin(u"MARIO"_s, u"terza"_s));
}

// Enter while a cell is being typed writes it and moves to the next cell, so
// a new user is typed in one go: code, Enter, name, Enter, password, Enter,
// e-mail, Enter; the same in the brands' grid.
TEST_F(ConfigTest, EnterInAnOpenCellMovesToTheNextCell)
{
    // One grid to fill by keyboard: the tab and grid object names, the values typed in order, and
    // a query that reads the row back.
    struct Case
    {
        const char *tab;
        const char *grid;
        QStringList typed;
        QString check; // the row read back, fields joined with '|'
    };
    // The users case types four values but its check query reads three columns, skipping the
    // password, which is stored hashed.
    const QList<Case> cases{
        {"tsUtenti", "DBAdvGrid1", {u"LUCA"_s, u"Luca"_s, u"segreta"_s, u"luca@officina.it"_s},
         u"select COD_UTENTE || '|' || NOME || '|' || EMAIL from G_UTENTI where COD_UTENTE = 'LUCA'"_s},
        {"tbsMarche", "gridMarche", {u"NOKIAN"_s, u"Nokian Tyres"_s},
         u"select COD_MARCA || '|' || DESCRIZIONE from MARCHE"_s},
    };
    TfrmConfig &w = connectedWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        showTab(w, testsupport::part<QWidget>(w, QString::fromLatin1(c.tab)));
        auto *grid = testsupport::part<QTableView>(w, QString::fromLatin1(c.grid));
        // The toolbar button is clicked with the mouse instead of triggering the action, because
        // the focus has to end up in the grid, which the wait at 310 confirms.
        QTest::mouseClick(testsupport::part<QToolBar>(w, u"paNavigator"_s)
                              ->widgetForAction(testsupport::part<QAction>(w, u"DataSetInsert1"_s)),
                          Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([grid] { return QApplication::focusWidget() == grid; }));
        for (const QString &value : c.typed) {
            // Each key goes where the focus is: the grid, then the editor its first key opens.
            for (const QChar ch : value)
                QTest::keyClicks(QApplication::focusWidget(), QString(ch));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Lets the queued commit and the move to the next cell finish before the next value is
            // typed.
            QCoreApplication::processEvents();
        }
        testsupport::part<QAction>(w, u"Registra"_s)->trigger();
        QStringList expected = c.typed;
        // Only the users case has four values; removing index 2 drops the password so that the
        // list matches the three columns the query joins.
        if (expected.size() == 4)
            expected.removeAt(2); // the password is stored as its hash
        EXPECT_EQ(testDb.value(c.check).toString(), expected.join(u'|'));
        // A clean run by keyboard records no message at all.
        EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty());
    }
    // The password typed key by key was hashed correctly, since logging in with it succeeds.
    EXPECT_TRUE(w.context().checkLogin(u"LUCA"_s, u"segreta"_s));
}

TEST_F(ConfigTest, LegacyPlainPasswordIsAcceptedOnceAndReplacedByItsHash)
{
    // The password is stored as plain text, and the admin flag is a lowercase 's'.
    testDb.exec(u"insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, IS_ADMIN) values ('LUCA', 'Luca', 'pippo', 's')"_s);
    TfrmConfig &w = connectedWindow();
    // A wrong password is refused and leaves the plain value untouched, so the value is only
    // replaced after a successful login.
    EXPECT_FALSE(w.context().checkLogin(u"LUCA"_s, u"pluto"_s));
    EXPECT_EQ(testDb.value(u"select PASSWD from G_UTENTI where COD_UTENTE = 'LUCA'"_s).toString(), u"pippo"_s);

    EXPECT_TRUE(w.context().checkLogin(u"LUCA"_s, u"pippo"_s));
    EXPECT_FALSE(login().isAdmin); // 's' is no administrator
    // After the first successful login the plain password has been replaced by an Argon2id hash,
    // and the same password is then checked against that hash.
    const QString stored = testDb.value(u"select PASSWD from G_UTENTI where COD_UTENTE = 'LUCA'"_s).toString();
    EXPECT_TRUE(stored.startsWith(u"$argon2id$"_s));
    EXPECT_TRUE(w.context().checkLogin(u"LUCA"_s, u"pippo"_s));
    // The stored hash typed as a password is no way in.
    EXPECT_FALSE(w.context().checkLogin(u"LUCA"_s, stored));
}

// One value of CONFIG.USELOGIN, with the login flags expected once the window has connected.
struct UseLoginCase
{
    const char *name;
    // Pasted straight into the update text, so "null" becomes SQL NULL rather than a string.
    const char *value; // SQL literal
    bool enabled, connected, admin;
};

// Lets GoogleTest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const UseLoginCase &c, std::ostream *os)
{
    *os << c.name;
}

class UseLogin : public ConfigTest, public ::testing::WithParamInterface<UseLoginCase>
{
};

// USELOGIN is set before connecting, because the login state is decided when the window connects.
TEST_P(UseLogin, TheSwitchDecidesTheLoginStateAfterConnecting)
{
    const UseLoginCase &c = GetParam();
    testDb.exec(u"update CONFIG set USELOGIN = %1"_s.arg(QString::fromLatin1(c.value)));
    TfrmConfig &w = connectedWindow();
    EXPECT_EQ(login().enabled, c.enabled);
    EXPECT_EQ(login().userConnected, c.connected);
    EXPECT_EQ(login().isAdmin, c.admin);
    // In every case the current user's code is ADMIN, whether or not anyone is logged in.
    EXPECT_EQ(login().currentUser, u"ADMIN"_s);
    (void)w;
}

// Zero and NULL both leave login off with the administrator connected; 1 and 2 both switch it on
// with nobody connected; the last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Config, UseLogin,
                         ::testing::Values(UseLoginCase{"Off", "0", false, true, true},
                                           UseLoginCase{"On", "1", true, false, false},
                                           UseLoginCase{"TwoIsOnToo", "2", true, false, false},
                                           UseLoginCase{"EmptyIsOff", "null", false, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConfigTest, TickingTheLoginBoxSwitchesLoginOnAndKeepsTheAdministratorLoggedIn)
{
    // The administrator row gets a real hash made by rovenzia::hashPassword, passed as the bound
    // parameter :p.
    testDb.exec(u"insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, IS_ADMIN) values ('ADMIN', 'Admin', :p, 'S')"_s,
                {{u"p"_s, rovenzia::hashPassword(u"segreta"_s)}});
    TfrmConfig &w = connectedWindow();
    ASSERT_FALSE(login().enabled);
    ASSERT_TRUE(login().userConnected);
    // Ticking the box makes the window dirty, so Registra becomes enabled and saving writes 1 into
    // USELOGIN.
    testsupport::part<QCheckBox>(w, u"cbUseLogin"_s)->setChecked(true);
    ASSERT_TRUE(testsupport::part<QAction>(w, u"Registra"_s)->isEnabled());
    testsupport::part<QAction>(w, u"Registra"_s)->trigger();
    EXPECT_EQ(testDb.value(u"select USELOGIN from CONFIG"_s).toInt(), 1);
    // Switching login on while connected keeps the session: the user stays connected as
    // administrator instead of being logged out.
    EXPECT_TRUE(login().enabled);
    EXPECT_TRUE(login().userConnected);
    EXPECT_TRUE(login().isAdmin);

    // Replaces the login state with one built from true, false, false and the current code, so the
    // checks that follow show the unticked box restoring the flags on its own.
    context->setLogin({true, false, false, login().currentUser});
    testsupport::part<QCheckBox>(w, u"cbUseLogin"_s)->setChecked(false);
    testsupport::part<QAction>(w, u"Registra"_s)->trigger();
    EXPECT_FALSE(login().enabled);
    EXPECT_TRUE(login().userConnected);
    EXPECT_TRUE(login().isAdmin);
}

// ---- company data --------------------------------------------------------------

TEST_F(ConfigTest, LogoIsStoredByteForByteAndShownShrunk)
{
    TfrmConfig &w = connectedWindow();
    // A 1000 by 400 picture is saved as JPEG, and the file's bytes are read back so the database
    // can be compared with the file rather than with the decoded image.
    QImage image(1000, 400, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    const QString jpeg = programDir.path() + u"/logo.jpg"_s;
    ASSERT_TRUE(image.save(jpeg, "JPG"));
    QFile f(jpeg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();

    // The queued name is what the file dialog returns when clicking the label opens it.
    rovenzia::Dialogs::queueFileName(jpeg);
    QTest::mouseClick(testsupport::part<QLabel>(w, u"edLogo"_s), Qt::LeftButton);
    const QByteArray stored = testDb.value(u"select LOGOAZIENDA from CONFIG"_s).toByteArray();
    // The stored value matches the file byte for byte, while the label shows the picture at 500 by
    // 200, half its size in each direction.
    EXPECT_EQ(stored.size(), bytes.size());
    EXPECT_TRUE(stored == bytes);
    EXPECT_EQ(testsupport::part<QLabel>(w, u"edLogo"_s)->pixmap().size(), QSize(500, 200));
    // The file dialog itself is recorded as a message, with its caption, and it is the only one.
    EXPECT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    EXPECT_EQ(rovenzia::Dialogs::shownMessages()[0].caption, u"Carica logo aziendale"_s);

    // A file that is no picture is stored all the same and shows nothing, silently.
    const QString text = programDir.path() + u"/logo.jpeg"_s;
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The length 23 is given explicitly because the literal contains an embedded NUL byte that
    // would otherwise end it early.
    t.write(QByteArray("non sono un'immagine\0\x01\xff", 23));
    t.close();
    rovenzia::Dialogs::reset();
    rovenzia::Dialogs::queueFileName(text);
    QTest::mouseClick(testsupport::part<QLabel>(w, u"edLogo"_s), Qt::LeftButton);
    // Bytes that are not a picture are stored unchanged, the label's pixmap becomes null, and no
    // error message is added.
    EXPECT_EQ(testDb.value(u"select LOGOAZIENDA from CONFIG"_s).toByteArray(),
              QByteArray("non sono un'immagine\0\x01\xff", 23));
    EXPECT_TRUE(testsupport::part<QLabel>(w, u"edLogo"_s)->pixmap().isNull());
    EXPECT_EQ(rovenzia::Dialogs::shownMessages().size(), 1); // only the file dialog

    // A new window shows the stored picture again when it connects.
    testDb.exec(u"update CONFIG set LOGOAZIENDA = :L"_s, {{u"L"_s, bytes}});
    // Resetting the fixture's window makes connectedWindow build and connect a new window, which
    // has to load the logo from the database.
    window.reset();
    TfrmConfig &again = connectedWindow();
    EXPECT_EQ(testsupport::part<QLabel>(again, u"edLogo"_s)->pixmap().size(), QSize(500, 200));
}

TEST_F(ConfigTest, ChiudiPostsThePendingCompanyEditAndSavesTheSettings)
{
    TfrmConfig &w = connectedWindow();
    testsupport::part<QLineEdit>(w, u"edRagSoc"_s)->clear();
    // Typing into the company name puts the company dataset into edit state; the SMTP server field
    // is a setting rather than a database field.
    QTest::keyClicks(testsupport::part<QLineEdit>(w, u"edRagSoc"_s), u"Gomme Rossi"_s);
    ASSERT_TRUE(w.context().company()->isEditing());
    testsupport::part<QLineEdit>(w, u"teServerSMTP"_s)->setText(u"smtp.example"_s);
    // The exit button posts the pending company edit, writes the Server SMTP setting, and hides
    // the window.
    testsupport::part<QPushButton>(w, u"btnEsci"_s)->click();
    EXPECT_EQ(testDb.value(u"select RAGSOC from CONFIG"_s).toString(), u"Gomme Rossi"_s);
    EXPECT_EQ(ReadSetting(u"Server SMTP"_s, {}), u"smtp.example"_s);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ConfigTest, CounterTabEditsTheCustomerCounter)
{
    TfrmConfig &w = connectedWindow();
    testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
        ->setCurrentWidget(testsupport::part<QWidget>(w, u"tbsNumeratoreClientiPrev"_s));
    // The counter shows 0 before any edit.
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edUltimoNumero"_s)->text(), u"0"_s);
    testsupport::part<QLineEdit>(w, u"edUltimoNumero"_s)->clear();
    QTest::keyClicks(testsupport::part<QLineEdit>(w, u"edUltimoNumero"_s), u"12a3"_s); // digits only
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edUltimoNumero"_s)->text(), u"123"_s);
    // The filtered value 123 is saved and read back from NUMERATORE_CLIENTI as the text 123.
    testsupport::part<QPushButton>(w, u"btnRegistra"_s)->click();
    EXPECT_EQ(testDb.value(u"select ULTIMO_NUMERO from NUMERATORE_CLIENTI"_s).toString(), u"123"_s);

    // Showing the window reads the counter again.
    testDb.exec(u"update NUMERATORE_CLIENTI set ULTIMO_NUMERO = '200'"_s);
    // Showing the window rereads the counter, so the value changed behind its back appears in the
    // field.
    w.show();
    EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edUltimoNumero"_s)->text(), u"200"_s);
    w.hide();
}

TEST_F(ConfigTest, GridEditsInPlaceAndPostsWhenTheCursorLeavesTheRow)
{
    testDb.exec(u"insert into CATEGORIA (COD_CATEGORIA, DESCRIZIONE) values ('A', 'Auto')"_s);
    testDb.exec(u"insert into CATEGORIA (COD_CATEGORIA, DESCRIZIONE) values ('C', 'Commerciale')"_s);
    TfrmConfig &w = connectedWindow();
    showTab(w, testsupport::part<QWidget>(w, u"tbsCategorie"_s));
    QTableView *grid = testsupport::part<QTableView>(w, u"gridCategoria"_s);
    ConfigGridModel *model = modelOf(grid);
    while (model->canFetchMore({})) // what the view does as it scrolls
        model->fetchMore({});
    ASSERT_EQ(model->rowCount(), 2);

    // Typing into a cell through its editor, left open.
    const QModelIndex cell = model->index(0, 1);
    // Qt::Key_unknown as the final key leaves the editor open, and the database still holds the
    // old description, so nothing is posted while the cell is being edited.
    ASSERT_TRUE(typeInCell(grid, cell, u"Autovettura"_s, Qt::Key_unknown));
    EXPECT_EQ(testDb.value(u"select DESCRIZIONE from CATEGORIA where COD_CATEGORIA = 'A'"_s).toString(), u"Auto"_s);

    // Leaving the row posts it: Enter in its last cell goes on to the next row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Enter in the last cell commits the text and moves the grid to the first cell of row 1; the
    // dataset leaves edit state and its record number follows the grid's row.
    EXPECT_EQ(model->data(cell).toString(), u"Autovettura"_s);
    EXPECT_EQ(grid->currentIndex(), model->index(1, 0));
    EXPECT_FALSE(w.context().categories()->isEditing());
    EXPECT_EQ(w.context().categories()->recNo(), 1);
    EXPECT_EQ(testDb.value(u"select DESCRIZIONE from CATEGORIA where COD_CATEGORIA = 'A'"_s).toString(),
              u"Autovettura"_s);

    // A new row that is cancelled goes away again; "Annulla input" leaves the data as it was.
    testsupport::part<QAction>(w, u"DataSetInsert1"_s)->trigger();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    // The cancel button removes the unsaved row from the model, and the table still holds two
    // rows.
    testsupport::part<QPushButton>(w, u"btnAnnulla"_s)->click();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(testDb.value(u"select count(*) from CATEGORIA"_s).toInt(), 2);

    // A duplicate code is refused by the database; the row stays in insert mode.
    testsupport::part<QAction>(w, u"DataSetInsert1"_s)->trigger();
    ASSERT_TRUE(typeInCell(grid, model->index(2, 0), u"C"_s));
    // Calling post directly surfaces the database's refusal as a rovenzia::Error, and the dataset
    // stays in insert state, so the row can be corrected.
    EXPECT_THROW(w.context().categories()->post(), rovenzia::Error);
    EXPECT_EQ(w.context().categories()->state(), db::DataSetState::Insert);
    // With the code changed to M, the same pending row saves and becomes the third row.
    ASSERT_TRUE(typeInCell(grid, model->index(2, 0), u"M"_s));
    testsupport::part<QAction>(w, u"Registra"_s)->trigger();
    EXPECT_EQ(testDb.value(u"select count(*) from CATEGORIA"_s).toInt(), 3);
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(ConfigTest, PlusWithACellEditorOpenPostsWhatWasTypedThenOpensTheNewRow)
{
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MICH', 'Michelin')"_s);
    TfrmConfig &w = connectedWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
        ->setCurrentWidget(testsupport::part<QWidget>(w, u"tbsMarche"_s));
    QTableView *grid = testsupport::part<QTableView>(w, u"gridMarche"_s);
    // A click selects the description cell, and the double click that follows opens its editor in
    // place.
    const QPoint description = grid->visualRect(grid->model()->index(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, description);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, description);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Ctrl+A selects the old text so that the typed text replaces it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, u"Michelin Italia"_s); // no Enter
    // Clicking Insert with the editor still open must post the typed text first and only then open
    // the new row.
    QTest::mouseClick(testsupport::part<QToolBar>(w, u"paNavigator"_s)
                          ->widgetForAction(testsupport::part<QAction>(w, u"DataSetInsert1"_s)),
                      Qt::LeftButton);
    // Gives the queued commit and the insert time to run.
    QTest::qWait(20);
    // If a message was shown, the first one is printed to explain the failure.
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty())
        << rovenzia::Dialogs::shownMessages()[0].text.toStdString();
    EXPECT_EQ(testDb.value(u"select DESCRIZIONE from MARCHE where COD_MARCA = 'MICH'"_s).toString(),
              u"Michelin Italia"_s);
    // The brands dataset is now in insert state on a second row, which is current.
    EXPECT_EQ(w.context().brands()->state(), db::DataSetState::Insert);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
}

// ---- refusals of the database in the lookup grids ------------------------------

struct GridRefusal
{
    const char *name;
    bool newRow;       // a new row, else the description of 'PIR'
    QString code;      // typed into a new row's code cell
    QString elsewhere; // what another workstation does first (committed)
    bool holds;        // ... or holds uncommitted
    bool byRowClick;   // the post comes from clicking another row, else "Registra"
    // The only message expected after the post.
    QString message;
};

void PrintTo(const GridRefusal &c, std::ostream *os)
{
    *os << c.name;
}

class GridRefusalTest : public ConfigTest, public ::testing::WithParamInterface<GridRefusal>
{
};

// Each refusal is said once, in Italian, and the row keeps what was typed.
TEST_P(GridRefusalTest, OneItalianMessageAndTheRowKeepsItsValues)
{
    // MIC and PIR are both stored; in code order PIR is row 1, the row edited when the case is not
    // a new row.
    const GridRefusal &c = GetParam();
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MIC', 'Michelin')"_s);
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('PIR', 'Pirelli')"_s);
    TfrmConfig &w = connectedWindow();
    w.show();
    testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
        ->setCurrentWidget(testsupport::part<QWidget>(w, u"tbsMarche"_s));
    QTableView *grid = testsupport::part<QTableView>(w, u"gridMarche"_s);
    ConfigGridModel *model = modelOf(grid);
    // Opens the cell's editor programmatically, takes the visible QLineEdit in the viewport (the
    // last one found if there are several), replaces its text, and presses Enter.
    auto typeInto = [&](const QModelIndex &cell, const QString &text) {
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits through a queued call
    };
    // A second connection to the same database file, used to change or lock rows as another
    // workstation would.
    testsupport::OtherWorkstation other(testDb.path());
    int row = 1;
    // A new row goes at the end; when the case's code is empty the code cell is never typed, which
    // leaves the code missing.
    if (c.newRow) {
        testsupport::part<QAction>(w, u"DataSetInsert1"_s)->trigger();
        row = model->rowCount() - 1;
        if (!c.code.isEmpty())
            typeInto(model->index(row, 0), c.code);
        typeInto(model->index(row, 1), u"Nuova"_s);
    } else {
        typeInto(model->index(row, 1), u"Nuova"_s);
    }
    ASSERT_TRUE(w.context().brands()->isEditing());
    // Clears the messages recorded while typing, so only the refusal is counted.
    rovenzia::Dialogs::reset();
    // The change elsewhere happens after the edit is pending and before the post: hold leaves it
    // uncommitted, run commits it.
    if (!c.elsewhere.isEmpty())
        c.holds ? other.hold(c.elsewhere) : other.run(c.elsewhere);

    // Clicking the description of row 0 moves the cursor off the edited row, which posts it, just
    // as the Registra button does in the other cases.
    if (c.byRowClick)
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(0, 1)).center());
    else
        QTest::mouseClick(testsupport::part<QPushButton>(w, u"btnRegistra"_s), Qt::LeftButton);
    QTest::qWait(20); // the grid follows the refused row once the click is over
    // Each refusal shows exactly the case's message.
    testsupport::expectOnlyMessage(c.message);
    // After the refusal the dataset is still editing, the cell still reads Nuova, and no row with
    // that description reached the table.
    EXPECT_TRUE(w.context().brands()->isEditing());
    EXPECT_EQ(model->data(model->index(row, 1)).toString(), u"Nuova"_s);
    EXPECT_EQ(testDb.value(u"select count(*) from MARCHE where DESCRIZIONE = 'Nuova'"_s).toInt(), 0);
}

// Six cases: a duplicate code and a missing code, each posted by the button and by leaving the
// row, then a row deleted and a row locked by the other workstation.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridRefusalTest,
    ::testing::Values(
        GridRefusal{"DuplicateCode",
                    true,
                    u"PIR"_s,
                    {},
                    false,
                    false,
                    u"Esiste già una marca con codice 'PIR': indicare un valore diverso."_s},
        GridRefusal{"DuplicateCodeLeavingTheRow",
                    true,
                    u"PIR"_s,
                    {},
                    false,
                    true,
                    u"Esiste già una marca con codice 'PIR': indicare un valore diverso."_s},
        GridRefusal{"MissingCode", true, {}, {}, false, false, u"Il campo Codice deve avere un valore"_s},
        GridRefusal{
            "MissingCodeLeavingTheRow", true, {}, {}, false, true, u"Il campo Codice deve avere un valore"_s},
        GridRefusal{"RowDeletedElsewhere",
                    false,
                    {},
                    u"delete from MARCHE where COD_MARCA = 'PIR';"_s,
                    false,
                    false,
                    testsupport::RecordGoneOnSave},
        GridRefusal{"RowLockedElsewhere",
                    false,
                    {},
                    u"update MARCHE set DESCRIZIONE = 'Loro' where COD_MARCA = 'PIR';"_s,
                    true,
                    true,
                    testsupport::LockedElsewhere}),
    [](const ::testing::TestParamInfo<GridRefusal> &info) { return std::string(info.param.name); });

// ---- a code cleared or left blank is missing, named by its column's header

struct BlankCodeCase
{
    const char *name;
    const char16_t *tab, *grid;
    // Must collide with the row the test stores: PIR for brands, 205 for widths.
    const char16_t *taken; // a code already stored: the first save is refused as a duplicate
    const char16_t *other; // what the second cell gets
    QString codeAfter;     // what is left in the code cell before "Registra"
    QString message;
};

void PrintTo(const BlankCodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class BlankCodeTest : public ConfigTest, public ::testing::WithParamInterface<BlankCodeCase>
{
};

// A new row whose code the user clears (or leaves blank) after a refusal is
// refused as missing, in the grid's own words, and nothing is stored.
TEST_P(BlankCodeTest, IsRefusedAsMissing)
{
    // PIR and width 205 are stored first, so the first save of each case is refused as a
    // duplicate.
    const BlankCodeCase &c = GetParam();
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('PIR', 'Pirelli')"_s);
    testDb.exec(u"insert into LARGHEZZA (COD_LARGHEZZA, VALORE) values ('205', 205)"_s);
    TfrmConfig &w = connectedWindow();
    w.show();
    testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
        ->setCurrentWidget(testsupport::part<QWidget>(w, QString::fromUtf16(c.tab)));
    QTableView *grid = testsupport::part<QTableView>(w, QString::fromUtf16(c.grid));
    ConfigGridModel *model = modelOf(grid);
    // The grid's own dataset, used later to tell whether the case works on brands or on widths.
    db::DataSet *ds = model->dataSet();
    // Double click on the cell, replace its text, Enter.
    auto typeInto = [&](int row, int column, const QString &text) {
        const QPoint at = grid->visualRect(model->index(row, column)).center();
        // A click to select the cell, then a double click to open its editor.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        // Ctrl+A then Delete empties the editor before typing, so an empty text really leaves the
        // cell empty.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits through a queued call
    };
    QTest::mouseClick(testsupport::part<QToolBar>(w, u"paNavigator"_s)
                          ->widgetForAction(testsupport::part<QAction>(w, u"DataSetInsert1"_s)),
                      Qt::LeftButton);
    // The inserted row is the last one.
    const int row = model->rowCount() - 1;
    typeInto(row, 0, QString::fromUtf16(c.taken));
    typeInto(row, 1, QString::fromUtf16(c.other));
    // The first save must be refused as a duplicate, with the row still in edit state.
    QTest::mouseClick(testsupport::part<QPushButton>(w, u"btnRegistra"_s), Qt::LeftButton);
    const auto shown = rovenzia::Dialogs::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.constFirst().text.startsWith(u"Esiste già"_s)) << shown.constFirst().text.toStdString();
    ASSERT_TRUE(ds->isEditing());

    // Clears the duplicate message, so only the second refusal is counted.
    rovenzia::Dialogs::reset();
    typeInto(row, 0, c.codeAfter);
    QTest::mouseClick(testsupport::part<QPushButton>(w, u"btnRegistra"_s), Qt::LeftButton);
    // Brands name the missing column by its header, Codice, while widths use the field name,
    // COD_LARGHEZZA.
    testsupport::expectOnlyMessage(c.message);
    EXPECT_TRUE(ds->isEditing());
    const QString table = ds == w.context().brands() ? u"MARCHE"_s : u"LARGHEZZA"_s;
    const QString key = ds == w.context().brands() ? u"COD_MARCA"_s : u"COD_LARGHEZZA"_s;
    // Wrapping the key in trim counts a code of spaces as blank, and no such row may exist; only
    // the pre-stored row remains.
    EXPECT_EQ(testDb.value(u"select count(*) from %1 where trim(%2) = ''"_s.arg(table, key)).toInt(), 0);
    EXPECT_EQ(testDb.value(u"select count(*) from %1"_s.arg(table)).toInt(), 1);
}

// A cleared code and a code of three spaces on brands, and a cleared code on widths.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlankCodeTest,
    ::testing::Values(BlankCodeCase{"BrandCodeCleared", u"tbsMarche", u"gridMarche", u"PIR", u"Duplicato", QString(),
                                    u"Il campo Codice deve avere un valore"_s},
                      BlankCodeCase{"BrandCodeBlank", u"tbsMarche", u"gridMarche", u"PIR", u"Duplicato", u"   "_s,
                                    u"Il campo Codice deve avere un valore"_s},
                      BlankCodeCase{"WidthCodeCleared", u"tbsLarghezza", u"gridLarghezze", u"205", u"205",
                                    QString(), u"Il campo COD_LARGHEZZA deve avere un valore"_s}),
    [](const ::testing::TestParamInfo<BlankCodeCase> &info) { return std::string(info.param.name); });

// ---- pending edits survive every path that closes or reopens a dataset ----------

struct KeepEditCase
{
    const char *name;
    bool onBrands;                               // a Marche cell edit instead of the company name
    // Run after the edit is made; it must post the edit rather than lose it.
    std::function<void(TfrmConfig &)> closePath; // what the user does next
};

void PrintTo(const KeepEditCase &c, std::ostream *os)
{
    *os << c.name;
}

class KeepEditTest : public ConfigTest, public ::testing::WithParamInterface<KeepEditCase>
{
};

TEST_P(KeepEditTest, TheEditIsSavedAndShown)
{
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('A', 'uno')"_s);
    TfrmConfig &w = connectedWindow();
    w.show();
    const KeepEditCase &c = GetParam();
    // A brand edit is made with setData on the model; the company edit is typed into the name
    // field.
    if (c.onBrands) {
        testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
            ->setCurrentWidget(testsupport::part<QWidget>(w, u"tbsMarche"_s));
        ASSERT_TRUE(
            modelOf(testsupport::part<QTableView>(w, u"gridMarche"_s))
                ->setData(modelOf(testsupport::part<QTableView>(w, u"gridMarche"_s))->index(0, 1), u"Marca uno"_s));
        ASSERT_TRUE(w.context().brands()->isEditing());
    } else {
        // Moving to the end makes the typed suffix append to the stored name.
        QTest::keyClick(testsupport::part<QLineEdit>(w, u"edRagSoc"_s), Qt::Key_End); // the name shows from its start
        QTest::keyClicks(testsupport::part<QLineEdit>(w, u"edRagSoc"_s), u" SRL"_s);
        ASSERT_TRUE(w.context().company()->isEditing());
    }
    c.closePath(w);
    // None of the paths may show a message.
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty());
    if (c.onBrands) {
        EXPECT_EQ(testDb.value(u"select DESCRIZIONE from MARCHE"_s).toString(), u"Marca uno"_s);
        EXPECT_EQ(modelOf(testsupport::part<QTableView>(w, u"gridMarche"_s))
                      ->data(modelOf(testsupport::part<QTableView>(w, u"gridMarche"_s))->index(0, 1))
                      .toString(),
                  u"Marca uno"_s);
    } else {
        // The database and the field both hold the stored name with the suffix appended.
        EXPECT_EQ(testDb.value(u"select RAGSOC from CONFIG"_s).toString(), u"Officina SRL"_s);
        EXPECT_EQ(testsupport::part<QLineEdit>(w, u"edRagSoc"_s)->text(), u"Officina SRL"_s);
    }
}

// Five ways to leave the edit: changing tab and back, refreshing, reconnecting, sorting by a
// header click, and leaving the brands tab and returning.
INSTANTIATE_TEST_SUITE_P(
    Paths, KeepEditTest,
    ::testing::Values(
        KeepEditCase{"TabChangedAndBack", false,
                     [](TfrmConfig &w) {
                         testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
                             ->setCurrentWidget(testsupport::part<QWidget>(w, u"tbsMarche"_s));
                         testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
                             ->setCurrentWidget(testsupport::part<QWidget>(w, u"tsAzienda"_s));
                     }},
        KeepEditCase{"RileggiDatiDalDB", false,
                     [](TfrmConfig &w) { trigger(testsupport::part<QAction>(w, u"DataSetRefresh1"_s)); }},
        KeepEditCase{"TestConnessione", false,
                     [](TfrmConfig &w) { testsupport::part<QPushButton>(w, u"btnConnect"_s)->click(); }},
        KeepEditCase{"MarcheHeaderClick", true,
                     [](TfrmConfig &w) {
                         // Clicks 5 pixels inside section 1 of the header's viewport, a real mouse
                         // click rather than the clickHeader helper.
                         QHeaderView *header = testsupport::part<QTableView>(w, u"gridMarche"_s)->horizontalHeader();
                         QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                           QPoint(header->sectionViewportPosition(1) + 5, 5));
                     }},
        KeepEditCase{"MarcheTabChangedAndBack", true,
                     [](TfrmConfig &w) {
                         testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
                             ->setCurrentWidget(testsupport::part<QWidget>(w, u"tsAzienda"_s));
                         testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
                             ->setCurrentWidget(testsupport::part<QWidget>(w, u"tbsMarche"_s));
                     }}),
    [](const ::testing::TestParamInfo<KeepEditCase> &info) { return std::string(info.param.name); });

TEST_F(ConfigTest, ARefusedPostKeepsTheEditAndTheDataSetOpen)
{
    TfrmConfig &w = connectedWindow();
    w.show();
    // Emptying the name leaves the company record without a required value.
    testsupport::part<QLineEdit>(w, u"edRagSoc"_s)->selectAll();
    QTest::keyClick(testsupport::part<QLineEdit>(w, u"edRagSoc"_s), Qt::Key_Delete); // the company name is required
    ASSERT_TRUE(w.context().company()->isEditing());
    // Refresh tries to post first; the refusal shows exactly one message, keeps the dataset
    // editing and leaves the empty field as it was rather than reloading it.
    trigger(testsupport::part<QAction>(w, u"DataSetRefresh1"_s));
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    EXPECT_TRUE(w.context().company()->isEditing());
    EXPECT_TRUE(testsupport::part<QLineEdit>(w, u"edRagSoc"_s)->text().isEmpty());
    // Once a name is typed, the same refresh posts the edit to CONFIG.
    QTest::keyClicks(testsupport::part<QLineEdit>(w, u"edRagSoc"_s), u"Gomme Verdi"_s);
    trigger(testsupport::part<QAction>(w, u"DataSetRefresh1"_s));
    EXPECT_EQ(testDb.value(u"select RAGSOC from CONFIG"_s).toString(), u"Gomme Verdi"_s);
}
