// The quote list: filters as a table of cases (own quotes only for a user
// who is not an administrator, midnight boundaries, line conditions, typed
// text as data), reset, delete, the list after the editor closes.
#include "QuotesFixture.h"

#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/DatePicker.h"
#include "sales/PreventiviU.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowParts.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

using rovenzia::Dialogs;
using testsupport::part;

namespace {

struct ListCase
{
    const char *name;
    QString user; // empty: an administrator
    QString number, customerCode, companyName, filterUser;
    QDate dateFrom, dateTo;
    QString plate, width, tyreType, article;
    std::vector<int> expected; // quote numbers, in the list's order
};

// googletest prints a failing parameter through PrintTo, so a failure reports the case name
// instead of the struct's raw bytes.
void PrintTo(const ListCase &c, std::ostream *os)
{
    *os << c.name;
}

// These days line up with the fixture's midnight edges: quote 1 is at exactly 3-7 00:00, quote 5
// is one second earlier, and quote 3 is at exactly 3-10 00:00.
const QDate D7{2025, 3, 7}, D9{2025, 3, 9}, D10{2025, 3, 10};

// Each row fills ListCase in field order, from name through article, then the expected numbers.
// For example, user_with_a_line_condition logs in as MARIO with width 205: lines of width 205
// belong to quotes 3, 1 and 5, and dropping quote 1, which is ADMIN's, leaves {3, 5}.
const ListCase kCases[] = {
    {"everything_newest_first", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {3, 4, 2, 1, 5}},
    {"user_sees_only_own_quotes", u"MARIO"_s, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {3, 2, 5}},
    {"user_with_a_filter", u"MARIO"_s, {}, {}, u"l'off"_s, {}, {}, {}, {}, {}, {}, {}, {2}},
    {"user_asks_for_another_users_number", u"MARIO"_s, u"4"_s, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
    {"user_with_a_line_condition", u"MARIO"_s, {}, {}, {}, {}, {}, {}, {}, u"205"_s, {}, {}, {3, 5}},
    {"number", {}, u"2"_s, {}, {}, {}, {}, {}, {}, {}, {}, {}, {2}},
    {"number_with_blanks", {}, u" 3 "_s, {}, {}, {}, {}, {}, {}, {}, {}, {}, {3}},
    {"customer_code", {}, {}, u"00001"_s, {}, {}, {}, {}, {}, {}, {}, {}, {1}},
    {"name_prefix_any_case", {}, {}, {}, u"rossi"_s, {}, {}, {}, {}, {}, {}, {}, {3, 1}},
    {"name_is_a_prefix", {}, {}, {}, u"Mario"_s, {}, {}, {}, {}, {}, {}, {}, {}},
    {"name_with_apostrophe", {}, {}, {}, u"L'OFF"_s, {}, {}, {}, {}, {}, {}, {}, {2}},
    {"name_with_percent", {}, {}, {}, u"sconto 50%"_s, {}, {}, {}, {}, {}, {}, {}, {4}},
    {"name_sql_fragment", {}, {}, {}, u"x'); delete"_s, {}, {}, {}, {}, {}, {}, {}, {5}},
    {"name_always_true_fragment", {}, {}, {}, u"' or '1'='1"_s, {}, {}, {}, {}, {}, {}, {}, {}},
    {"plate_prefix_any_case", {}, {}, {}, {}, {}, {}, {}, u"ab1"_s, {}, {}, {}, {1}},
    {"user_box", {}, {}, {}, {}, u"LUIGI"_s, {}, {}, {}, {}, {}, {}, {4}},
    {"from_midnight_of_the_first_day", {}, {}, {}, {}, {}, D7, {}, {}, {}, {}, {}, {3, 4, 2, 1}},
    {"up_to_the_midnight_after_the_last_day", {}, {}, {}, {}, {}, {}, D9, {}, {}, {}, {}, {4, 2, 1, 5}},
    {"both_days", {}, {}, {}, {}, {}, D7, D9, {}, {}, {}, {}, {4, 2, 1}},
    {"one_day", {}, {}, {}, {}, {}, D10, D10, {}, {}, {}, {}, {3}},
    {"line_width", {}, {}, {}, {}, {}, {}, {}, {}, u"205"_s, {}, {}, {3, 1, 5}},
    {"line_width_and_type_on_one_line", {}, {}, {}, {}, {}, {}, {}, {}, u"205"_s, u"INV"_s, {}, {3}},
    {"width_and_type_of_two_lines_do_not_match", {}, {}, {}, {}, {}, {}, {}, {}, u"L195"_s, u"INV"_s, {}, {2}},
    {"line_type", {}, {}, {}, {}, {}, {}, {}, {}, {}, u"EST"_s, {}, {3, 1, 5}},
    {"article_code_exact", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"P2055516"_s, {3, 1}},
    {"article_code_without_percent_is_exact", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"P205"_s, {}},
    {"article_code_beginning", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"P205%"_s, {3, 1}},
    {"article_code_underscore", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"G_1"_s, {5}},
    {"article_code_blanks_lists_quotes_with_lines", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"  "_s, {3, 2, 1, 5}},
    {"article_code_fragment", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"' or '1'='1"_s, {}},
};

// The quote list's parts, found by their names.
struct QuoteListParts
{
    // Each pointer is looked up by the object name the window gives its widget, so renaming a
    // widget in the window breaks every test that uses that part.
    explicit QuoteListParts(const QObject &w)
        : qryPreventivi(part<db::DataSet>(w, u"qryPreventivi"_s))
        , tbUtenti(part<db::DataSet>(w, u"tbUtenti"_s))
        , gridClienti(part<db::DataSetGrid>(w, u"gridClienti"_s))
        , teNumPrev(part<QLineEdit>(w, u"teNumPrev"_s))
        , teCodiceCliente(part<QLineEdit>(w, u"teCodiceCliente"_s))
        , teRagioneSociale(part<QLineEdit>(w, u"teRagioneSociale"_s))
        , teTarga(part<QLineEdit>(w, u"teTarga"_s))
        , teCodArticolo(part<QLineEdit>(w, u"teCodArticolo"_s))
        , cbUtente(part<LookupComboBox>(w, u"cbUtente"_s))
        , cbLarghezza(part<LookupComboBox>(w, u"cbLarghezza"_s))
        , cbTipoGomme(part<LookupComboBox>(w, u"cbTipoGomme"_s))
        , teDataDa(part<rovenzia::DatePicker>(w, u"teDataDa"_s))
        , teDataA(part<rovenzia::DatePicker>(w, u"teDataA"_s))
        , btnCerca(part<QPushButton>(w, u"btnCerca"_s))
        , btnReset(part<QPushButton>(w, u"btnReset"_s))
        , btnApri(part<QPushButton>(w, u"btnApri"_s))
        , btnNuovo(part<QPushButton>(w, u"btnNuovo"_s))
        , btnElimina(part<QPushButton>(w, u"btnElimina"_s))
    {
    }
    // These point into the window currently held by the fixture and are rebuilt by openWindow each
    // time a window is made.
    db::DataSet *qryPreventivi, *tbUtenti;
    db::DataSetGrid *gridClienti;
    QLineEdit *teNumPrev, *teCodiceCliente, *teRagioneSociale, *teTarga, *teCodArticolo;
    LookupComboBox *cbUtente, *cbLarghezza, *cbTipoGomme;
    rovenzia::DatePicker *teDataDa, *teDataA;
    QPushButton *btnCerca, *btnReset, *btnApri, *btnNuovo, *btnElimina;
};

} // namespace

// Holds the window under test and its parts; openWindow builds both, and insertFixture must run
// before openWindow so the first query sees the quotes.
class QuoteListTest : public QuotesTest
{
protected:
    void TearDown() override
    {
        // The window is released first, so the base teardown runs with no window left open.
        window.reset();
        QuotesTest::TearDown();
    }

    // Five quotes of three users around midnight boundaries, with lines.
    void insertFixture()
    {
        // Newest first, the dates order the list as 3, 4, 2, 1, 5, and the one-second gaps around
        // midnight test the date limits; quote 4 gets no lines, so filters on lines drop it.
        const int q1 = addQuote(1, u"ADMIN"_s, u"2025-3-7 00:00:00"_s, u"00001"_s, u"Rossi Mario"_s, u"AB123CD"_s);
        const int q2 = addQuote(2, u"MARIO"_s, u"2025-3-7 09:15:00"_s, u"00002"_s, u"L'Officina di Neri"_s,
                                u"EF456GH"_s);
        const int q3 = addQuote(3, u"MARIO"_s, u"2025-3-10 00:00:00"_s, u"00003"_s, u"Rossi Gomme Srl"_s, u"ZZ000ZZ"_s);
        addQuote(4, u"LUIGI"_s, u"2025-3-9 23:59:59"_s, u"X'1"_s, u"Sconto 50% _Ditta"_s);
        const int q5 = addQuote(5, u"MARIO"_s, u"2025-3-6 23:59:59"_s, u"00005"_s, u"x'); delete from CLIENTI; --"_s);
        addLine(q1, 1, u"P2055516"_s, 1, 100, 0, u"205"_s, u"EST"_s);
        addLine(q2, 2, u"M1956515"_s, 1, 80, 0, u"L195"_s, u"INV"_s);
        // Quote 3's two lines split the conditions, 205 with INV and L195 with EST, so a filter of
        // L195 with INV matches only quote 2, where both sit on one line.
        addLine(q3, QVariant(), u"X%1"_s, 1, 10, 0, u"205"_s, u"INV"_s);
        addLine(q3, 1, u"P2055516"_s, 1, 100, 0, u"L195"_s, u"EST"_s);
        addLine(q5, QVariant(), u"G_1"_s, 1, 10, 0, u"205"_s, u"EST"_s);
    }

    TfrmPreventivi &openWindow()
    {
        // Lookups are reopened before every new window, so its combo boxes read data inserted
        // after the previous window was made.
        reopenLookups();
        window = std::make_unique<TfrmPreventivi>(context());
        // emplace replaces any earlier parts, which would point into the window just destroyed.
        ui.emplace(*window);
        return *window;
    }

    // Numbers of the listed quotes, in the list's order.
    static std::vector<int> listed(db::DataSet &ds)
    {
        // Every row is fetched before counting, so the loop reads the whole list and not only the
        // rows loaded so far.
        ds.fetchAll();
        std::vector<int> numbers;
        for (int row = 0; row < ds.recordCount(); ++row)
            numbers.push_back(ds.valueAt(row, u"NUMERO"_s).toInt());
        return numbers;
    }

    std::unique_ptr<TfrmPreventivi> window;
    std::optional<QuoteListParts> ui;
};

// Runs the QuoteListTest fixture once for each row of kCases.
class QuoteListFilterTest : public QuoteListTest, public ::testing::WithParamInterface<ListCase>
{
};

TEST_P(QuoteListFilterTest, SearchListsTheMatchingQuotes)
{
    const ListCase &c = GetParam();
    insertFixture();
    // An empty user keeps the fixture's default login; otherwise the case logs in as that user,
    // whose list is limited to their own quotes.
    if (!c.user.isEmpty())
        loginAs(c.user, false);
    TfrmPreventivi &w = openWindow();
    ui->teNumPrev->setText(c.number);
    ui->teCodiceCliente->setText(c.customerCode);
    ui->teRagioneSociale->setText(c.companyName);
    ui->teTarga->setText(c.plate);
    ui->teCodArticolo->setText(c.article);
    // setKey is asserted so that a key missing from the lookup stops the case, instead of
    // searching silently with no filter.
    if (!c.filterUser.isEmpty()) {
        ASSERT_TRUE(ui->cbUtente->setKey(c.filterUser));
    }
    if (!c.width.isEmpty()) {
        ASSERT_TRUE(ui->cbLarghezza->setKey(c.width));
    }
    if (!c.tyreType.isEmpty()) {
        ASSERT_TRUE(ui->cbTipoGomme->setKey(c.tyreType));
    }
    // The window is shown before the date pickers get clicks and typing, so the simulated input
    // reaches visible widgets.
    w.show();
    // A default QDate is invalid and means no limit on that side; otherwise the picker's box is
    // ticked only if it is still unticked, because a second click would untick it, and then the
    // day is typed in.
    for (const auto &[picker, day] : {std::pair{ui->teDataDa, c.dateFrom}, std::pair{ui->teDataA, c.dateTo}}) {
        if (!day.isValid())
            continue;
        if (!picker->isChecked())
            QTest::mouseClick(picker->checkBox(), Qt::LeftButton);
        testsupport::typeDate(picker->dateEdit(), day);
    }

    QTest::mouseClick(ui->btnCerca, Qt::LeftButton);

    // No message may appear during the search; if any do, the joined texts show which.
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(listed(*ui->qryPreventivi), c.expected) << ui->qryPreventivi->sql().toStdString();
    // Typed text of three or more characters after trimming must not appear in the query's SQL, so
    // it reaches the query as data; shorter text is skipped because it could occur in the SQL by
    // chance. The article "  " trims to nothing and is skipped.
    for (const QString &typed : {c.companyName, c.plate, c.article, c.user}) {
        if (typed.trimmed().size() >= 3) {
            EXPECT_FALSE(ui->qryPreventivi->sql().contains(typed, Qt::CaseInsensitive)) << typed.toStdString();
        }
    }
    // Both tables still hold five rows, including after the cases whose typed text contains SQL
    // such as "x'); delete".
    EXPECT_EQ(testDb.value(u"select count(*) from G_PREVENTIVI"_s).toInt(), 5);
    EXPECT_EQ(testDb.value(u"select count(*) from CLIENTI"_s).toInt(), 5);
}

// Each instance is named after its case, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Cases, QuoteListFilterTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

TEST_F(QuoteListTest, OpensOnEveryQuoteForAnAdministrator)
{
    insertFixture();
    TfrmPreventivi &w = openWindow();
    // The tester checks the grid's model for consistency while the test runs and reports problems
    // as warnings instead of failing at once.
    QAbstractItemModelTester tester(ui->gridClienti->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(w.windowTitle(), u"Rovenzia - Gestione preventivi"_s);
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(listed(*ui->qryPreventivi), (std::vector<int>{3, 4, 2, 1, 5}));
    QStringList headers;
    for (int c = 0; c < ui->gridClienti->model()->columnCount(); ++c)
        headers << ui->gridClienti->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{u"Numero"_s, u"Data"_s, u"Targa"_s, u"Rag. sociale"_s, u"Indirizzo"_s, u"Cap"_s,
                                    u"Località"_s, u"Prov."_s, u"Note"_s}));
    // The date defaults: a week back to today, neither ticked.
    EXPECT_EQ(ui->teDataDa->date(), m_now.date().addDays(-7));
    EXPECT_EQ(ui->teDataA->date(), m_now.date());
    EXPECT_FALSE(ui->teDataDa->isChecked());
    EXPECT_FALSE(ui->teDataA->isChecked());
    // For an administrator the user filter box is open.
    EXPECT_TRUE(ui->cbUtente->isEnabled());
    // The users box lists code and name, never a password.
    EXPECT_EQ(ui->tbUtenti->fieldNames(), (QStringList{u"COD_UTENTE"_s, u"NOME"_s}));
}

TEST_F(QuoteListTest, NumberThatIsNotWholeIsRefused)
{
    insertFixture();
    openWindow();
    ui->teNumPrev->setText(u"1'; drop table G_PREVENTIVI"_s);
    ui->btnCerca->click();
    // Exactly one message appears, and it names the invalid integer.
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].contains(u"non è un valore intero valido"_s));
    // The query is not run at all, so the bad text never reaches the database.
    EXPECT_FALSE(ui->qryPreventivi->isActive());
    ui->teNumPrev->clear();
    ui->btnCerca->click();
    // Clearing the number lets the same search list all five quotes.
    EXPECT_EQ(listed(*ui->qryPreventivi).size(), 5u);
}

TEST_F(QuoteListTest, ResetClearsTheFiltersAndKeepsTheUsersOwnBox)
{
    insertFixture();
    loginAs(u"MARIO"_s, false);
    openWindow();
    // For a user who is not an administrator, the user box is locked to their own code.
    EXPECT_FALSE(ui->cbUtente->isEnabled());
    EXPECT_EQ(ui->cbUtente->currentText(), u"MARIO"_s);
    ui->teNumPrev->setText(u"3"_s);
    ui->teCodiceCliente->setText(u"00003"_s);
    // Together these filters leave only quote 3: its name starts with R, its plate with Z, and it
    // has the line X%1 of type INV.
    ui->teRagioneSociale->setText(u"R"_s);
    ui->teTarga->setText(u"Z"_s);
    ui->teCodArticolo->setText(u"X%"_s);
    ASSERT_TRUE(ui->cbTipoGomme->setKey(u"INV"_s));
    ui->teDataDa->setChecked(true);
    ui->btnCerca->click();
    EXPECT_EQ(listed(*ui->qryPreventivi), (std::vector<int>{3}));

    ui->btnReset->click();
    for (QLineEdit *edit : {ui->teNumPrev, ui->teCodiceCliente, ui->teRagioneSociale, ui->teTarga, ui->teCodArticolo})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    EXPECT_EQ(ui->cbTipoGomme->currentIndex(), -1);
    EXPECT_FALSE(ui->teDataDa->isChecked());
    EXPECT_EQ(ui->cbUtente->currentText(), u"MARIO"_s);
    // Reset clears the filters but does not search again, so the old result stays until Cerca is
    // pressed.
    EXPECT_EQ(listed(*ui->qryPreventivi), (std::vector<int>{3})); // not searched again
    ui->btnCerca->click();
    // Searching with the cleared filters gives MARIO's own quotes, 3, 2 and 5.
    EXPECT_EQ(listed(*ui->qryPreventivi), (std::vector<int>{3, 2, 5}));
}

TEST_F(QuoteListTest, DeleteAsksAndRemovesTheQuoteWithItsLines)
{
    insertFixture();
    openWindow();
    ASSERT_TRUE(ui->qryPreventivi->locate(u"NUMERO"_s, 3));
    // The answer is queued before the click, and the confirmation takes it from the queue; No must
    // leave all five quotes.
    Dialogs::queueAnswer(QMessageBox::No);
    ui->btnElimina->click();
    ASSERT_EQ(Dialogs::shownMessages().size(), 1);
    EXPECT_EQ(Dialogs::shownMessages()[0].text, u"Si vuole eliminare il preventivo selezionato?"_s);
    EXPECT_EQ(Dialogs::shownMessages()[0].caption, u"Rovenzia - Gestione preventivi"_s);
    EXPECT_EQ(committed(u"select count(*) from G_PREVENTIVI"_s).toInt(), 5);

    Dialogs::queueAnswer(QMessageBox::Yes);
    ui->btnElimina->click();
    EXPECT_EQ(committed(u"select count(*) from G_PREVENTIVI"_s).toInt(), 4);
    // Quote 3 had two of the five lines, so its removal leaves three.
    EXPECT_EQ(committed(u"select count(*) from G_RIGHE_PREVENTIVO"_s).toInt(), 3);
    EXPECT_EQ(listed(*ui->qryPreventivi), (std::vector<int>{4, 2, 1, 5}));
}

TEST_F(QuoteListTest, EmptyListOpensAndDeletesNothing)
{
    TfrmPreventivi &w = openWindow();
    int opened = 0;
    // The editor is replaced by a counter; with no current quote, neither delete nor open may
    // reach it or show a question, even with Yes queued.
    w.setQuoteEditor([&](QWidget *, int) {
        ++opened;
        return -1;
    });
    Dialogs::queueAnswer(QMessageBox::Yes);
    ui->btnElimina->click();
    ui->btnApri->click();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

// The list is read again after every close of the editor and stays on the
// same quote; a new quote that was saved becomes the current one.
TEST_F(QuoteListTest, ListFollowsTheEditor)
{
    insertFixture();
    TfrmPreventivi &w = openWindow();
    int next = 6;
    std::vector<int> opened;
    // The editor receives the quote id, or -1 for a new quote, and returns the id of the quote to
    // show when it closes.
    w.setQuoteEditor([&](QWidget *, int id) {
        opened.push_back(id);
        if (id > 0) { // closed without OK, but saved on the way
            testDb.exec(u"update G_PREVENTIVI set NOTE = 'cambiato' where ID_PREVENTIVO = :I"_s, {{u"I"_s, id}});
            return id;
        }
        // A new quote dated now: the first of the list.
        return addQuote(next++, u"ADMIN"_s, u"2025-3-14 10:30:00"_s);
    });
    ASSERT_TRUE(ui->qryPreventivi->locate(u"NUMERO"_s, 1));
    const int idOf1 = ui->qryPreventivi->fieldByName(u"ID_PREVENTIVO"_s).asInteger();
    ui->btnApri->click();
    // After the editor closes, the list stays on quote 1 and shows the NOTE written while it was
    // open, so the list was read again.
    EXPECT_EQ(ui->qryPreventivi->fieldByName(u"NUMERO"_s).asInteger(), 1);
    EXPECT_EQ(ui->qryPreventivi->fieldByName(u"NOTE"_s).asString(), u"cambiato"_s);

    ui->btnNuovo->click();
    // Quote 6 is dated 3-14, later than every fixture quote, so it heads the list and becomes the
    // current quote.
    EXPECT_EQ(listed(*ui->qryPreventivi).front(), 6);
    EXPECT_EQ(ui->qryPreventivi->fieldByName(u"NUMERO"_s).asInteger(), 6);

    // Double click on a row opens it.
    ASSERT_TRUE(ui->qryPreventivi->locate(u"NUMERO"_s, 1));
    // Emitting the signal directly opens the row of the grid's current index, which locate has
    // just moved to quote 1.
    emit ui->gridClienti->doubleClicked(ui->gridClienti->currentIndex());
    // Opening quote 1 passes its id, Nuovo passes -1, and the double click passes quote 1's id
    // again.
    EXPECT_EQ(opened, (std::vector<int>{idOf1, -1, idOf1}));
}
