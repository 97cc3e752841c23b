/*
 * Checks the warehouse search window through its widgets. Each parameterised case fills the code,
 * free-text and location boxes, sets lookups by code, picks a kit radio and the positive-stock
 * box, and then clicks "Ricerca". The sorted keys listed are compared with the expected ones, and
 * the test checks that no typed text reaches the SQL and that nothing is written. The other tests
 * cover the opening columns and formats, what "Reset" clears, deletion with a queued answer to its
 * question, the rights to create and edit, and when the list is read again after the article
 * editor closes.
 */
#include "WarehouseFixture.h"

#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"

#include <QAbstractItemModelTester>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using rovenzia::Dialogs;

namespace {

// An empty QString leaves its box or lookup untouched. expected holds the fixture keys sorted
// ascending, as listedIds returns them.
struct FilterCase
{
    const char *name;
    QString articleCode, freeSearch, brand, tyreType, locationFrom, locationTo, width, aspectRatio, rim;
    int kit; // 0 Tutto, 1 Kit, 2 Solo gomme
    bool positive;
    std::vector<int> expected;
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class WarehouseFilterTest : public WarehouseTest, public ::testing::WithParamInterface<FilterCase>
{
};

// Every fixture key: what a search with no filters lists.
const std::vector<int> kAll{1, 2, 3, 4, 5, 6};

// Worked cases: "m" matches m195 and M205I (2, 3) in any case. "205" matches nothing, since it
// only appears inside codes. "From B10" alone gives B12, b11 and C1 (3, 4, 5), leaving out B10
// itself and the null location of 6. "To b11" alone gives A1 and B10 (1, 2). Positive stock keeps
// 4, 10 and 1 (ids 1, 4, 5) and drops 0, 0 and -2.
const FilterCase kCases[] = {
    {"none", {}, {}, {}, {}, {}, {}, {}, {}, {}, 0, false, kAll},
    {"code_prefix_any_case", u"m"_s, {}, {}, {}, {}, {}, {}, {}, {}, 0, false, {2, 3}},
    {"code_is_a_prefix_not_a_substring", u"205"_s, {}, {}, {}, {}, {}, {}, {}, {}, 0, false, {}},
    {"code_underscore_is_a_wildcard", u"g_"_s, {}, {}, {}, {}, {}, {}, {}, {}, 0, false, {5}},
    {"code_with_percent", u"x%"_s, {}, {}, {}, {}, {}, {}, {}, {}, 0, false, {4}},
    {"free_text_anywhere_any_case", {}, u"alpin"_s, {}, {}, {}, {}, {}, {}, {}, 0, false, {2, 3}},
    {"free_text_of_blanks_only", {}, u"   "_s, {}, {}, {}, {}, {}, {}, {}, 0, false, kAll},
    {"free_text_keeps_its_leading_blank", {}, u" ab"_s, {}, {}, {}, {}, {}, {}, {}, 0, false, {5}},
    {"free_text_with_apostrophe", {}, u"l'alp"_s, {}, {}, {}, {}, {}, {}, {}, 0, false, {3}},
    {"free_text_percent_is_a_wildcard", {}, u"sconto%x"_s, {}, {}, {}, {}, {}, {}, {}, 0, false, {4}},
    {"free_text_underscore_is_a_wildcard", {}, u"a_pin"_s, {}, {}, {}, {}, {}, {}, {}, 0, false, {2, 3}},
    {"free_text_sql_fragment", {}, u"'); delete"_s, {}, {}, {}, {}, {}, {}, {}, 0, false, {6}},
    {"free_text_always_true_fragment", {}, u"' or '1'='1"_s, {}, {}, {}, {}, {}, {}, {}, 0, false, {}},
    {"brand_by_its_code", {}, {}, u"MICH"_s, {}, {}, {}, {}, {}, {}, 0, false, {2, 3}},
    {"type", {}, {}, {}, u"INV"_s, {}, {}, {}, {}, {}, 0, false, {2, 3}},
    {"location_range_includes_both_ends", {}, {}, {}, {}, u"b10"_s, u"B12"_s, {}, {}, {}, 0, false, {2, 3, 4}},
    {"location_from_only_is_strict", {}, {}, {}, {}, u"B10"_s, {}, {}, {}, {}, 0, false, {3, 4, 5}},
    {"location_to_only_is_strict", {}, {}, {}, {}, {}, u"b11"_s, {}, {}, {}, 0, false, {1, 2}},
    {"location_with_apostrophe", {}, {}, {}, {}, u"B1'"_s, u"C'"_s, {}, {}, {}, 0, false, {2, 3, 4}},
    {"width_by_its_code", {}, {}, {}, {}, {}, {}, u"L205"_s, {}, {}, 0, false, {1, 3, 5}},
    {"whole_size", {}, {}, {}, {}, {}, {}, u"L205"_s, u"A55"_s, u"R16"_s, 0, false, {1, 3}},
    {"rim", {}, {}, {}, {}, {}, {}, {}, {}, u"R15"_s, 0, false, {2, 6}},
    {"kit", {}, {}, {}, {}, {}, {}, {}, {}, {}, 1, false, {1, 3, 5}},
    {"tyres_only", {}, {}, {}, {}, {}, {}, {}, {}, {}, 2, false, {2, 4, 6}},
    {"positive_stock_leaves_out_zero_and_negative", {}, {}, {}, {}, {}, {}, {}, {}, {}, 0, true, {1, 4, 5}},
    {"type_and_kit", {}, {}, {}, u"INV"_s, {}, {}, {}, {}, {}, 1, false, {3}},
};

} // namespace

// Each case is typed into the window's boxes and searched with "Ricerca".
TEST_P(WarehouseFilterTest, SearchListsTheMatchingArticles)
{
    const FilterCase &c = GetParam();
    insertFixture();
    TfrmRicercaMagazzino &w = openWindow();
    w.findChild<QLineEdit *>(u"teCodArticolo"_s)->setText(c.articleCode);
    w.findChild<QLineEdit *>(u"teRicercaLibera"_s)->setText(c.freeSearch);
    w.findChild<QLineEdit *>(u"teUbiDa"_s)->setText(c.locationFrom);
    w.findChild<QLineEdit *>(u"teUbiA"_s)->setText(c.locationTo);
    // cbAltezza is not in WarehouseParts, so all the lookups are found here by name.
    const std::pair<const char *, QString> lookups[] = {{"cbMarca", c.brand},
                                                        {"cbTipoGomme", c.tyreType},
                                                        {"cbLarghezza", c.width},
                                                        {"cbAltezza", c.aspectRatio},
                                                        {"cbRaggio", c.rim}};
    for (const auto &[name, code] : lookups) {
        if (!code.isEmpty()) {
            // setKey returning false means the code is not among the box's entries, which stops
            // the case.
            ASSERT_TRUE(w.findChild<LookupComboBox *>(QString::fromLatin1(name))->setKey(code)) << name;
        }
    }
    // The kit value picks the radio by its name suffix, from cbKitSoloGomme0 to cbKitSoloGomme2.
    w.findChild<QRadioButton *>(u"cbKitSoloGomme%1"_s.arg(c.kit))->click();
    w.findChild<QCheckBox *>(u"cbGiacenzaPos"_s)->setChecked(c.positive);

    w.findChild<QPushButton *>(u"btnCerca"_s)->click();

    // No dialog appears during a search, not even for the quote and SQL-fragment cases.
    EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
    EXPECT_EQ(listedIds(*ui->qryMagazzino), c.expected) << ui->qryMagazzino->sql().toStdString();
    // Typed text never becomes SQL.
    for (const QString &typed : {c.articleCode, c.freeSearch, c.locationFrom, c.locationTo}) {
        // Only entries of at least three non-blank characters are checked. A shorter entry such as
        // "m" would match any SQL containing "from".
        if (typed.trimmed().size() >= 3) {
            EXPECT_FALSE(ui->qryMagazzino->sql().contains(typed, Qt::CaseInsensitive)) << typed.toStdString();
        }
    }
    EXPECT_FALSE(ui->qryMagazzino->sql().contains(u"order by"_s, Qt::CaseInsensitive));
    // The SQL-fragment cases leave all six articles in place.
    EXPECT_EQ(articleCount(), 6);
}

INSTANTIATE_TEST_SUITE_P(Cases, WarehouseFilterTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

TEST_F(WarehouseTest, OpensOnEveryArticleWithItsColumns)
{
    insertFixture();
    TfrmRicercaMagazzino &w = openWindow();
    // The tester reports model inconsistencies as warnings for as long as it lives.
    QAbstractItemModelTester tester(ui->DBAdvGrid1->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(w.windowTitle(), u"Rovenzia - Gestione Magazzino"_s);
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_GE(w.minimumWidth(), 1000);
    EXPECT_EQ(listedIds(*ui->qryMagazzino), kAll);
    QAbstractItemModel *model = ui->DBAdvGrid1->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{u"Codice"_s, u"Marca"_s, u"Largh."_s, u"Spalla"_s, u"R"_s, u"Cat."_s, u"Tipo"_s,
                                    u"Kit"_s, u"Descrizione"_s, u"Prezzo list."_s, u"Giacenza"_s, u"Ubicazione"_s}));
    // Codes as stored; the price as money with two decimals, half away from zero.
    ASSERT_TRUE(ui->qryMagazzino->locate(u"ID_MAGAZZINO"_s, 5));
    const int row = ui->qryMagazzino->recNo();
    EXPECT_EQ(model->index(row, 0).data().toString(), u"G_1"_s);
    EXPECT_EQ(model->index(row, 2).data().toString(), u"L205"_s);
    // Article 5's price of 10.125 shows as 10,13: rounded half away from zero to two decimals,
    // with a comma as the decimal separator.
    EXPECT_EQ(model->index(row, 9).data().toString(), u"€ 10,13"_s);
    ASSERT_TRUE(ui->qryMagazzino->locate(u"ID_MAGAZZINO"_s, 1));
    EXPECT_EQ(model->index(ui->qryMagazzino->recNo(), 9).data().toString(), u"€ 100,00"_s);
}

TEST_F(WarehouseTest, ResetClearsTheFiltersButNotTheTextsNorTheList)
{
    insertFixture();
    TfrmRicercaMagazzino &w = openWindow();
    ui->teRicercaLibera->setText(u"alpin"_s);
    ui->teCodArticolo->setText(u"M"_s);
    ui->teUbiDa->setText(u"A"_s);
    ui->teUbiA->setText(u"Z"_s);
    ASSERT_TRUE(ui->cbMarca->setKey(u"PIR"_s));
    ASSERT_TRUE(ui->cbRaggio->setKey(u"R16"_s));
    ui->cbGiacenzaPos->setChecked(true);
    w.findChild<QRadioButton *>(u"cbKitSoloGomme2"_s)->click();
    ui->btnCerca->click();
    // These filters together match no fixture article.
    EXPECT_TRUE(listedIds(*ui->qryMagazzino).empty());

    // "Reset" clears the locations, the lookups, the stock box and the kit choice (back to id 0),
    // but keeps the code and free text and does not search again.
    ui->btnReset->click();
    EXPECT_TRUE(ui->teUbiDa->text().isEmpty());
    EXPECT_TRUE(ui->teUbiA->text().isEmpty());
    EXPECT_EQ(ui->cbMarca->currentIndex(), -1);
    EXPECT_EQ(ui->cbRaggio->currentIndex(), -1);
    EXPECT_TRUE(w.currentFilter().brandCode.isEmpty());
    EXPECT_FALSE(ui->cbGiacenzaPos->isChecked());
    EXPECT_EQ(ui->cbKitSoloGommeButtons->checkedId(), 0);
    EXPECT_EQ(ui->teRicercaLibera->text(), u"alpin"_s);
    EXPECT_EQ(ui->teCodArticolo->text(), u"M"_s);
    EXPECT_TRUE(listedIds(*ui->qryMagazzino).empty()); // not searched again

    ui->btnCerca->click();
    // Only "M" and "alpin" remain, which match m195 and M205I.
    EXPECT_EQ(listedIds(*ui->qryMagazzino), (std::vector<int>{2, 3}));
}

TEST_F(WarehouseTest, DeleteAsksAndRemovesTheArticle)
{
    insertFixture();
    openWindow();
    ASSERT_TRUE(ui->qryMagazzino->locate(u"ID_MAGAZZINO"_s, 3));

    // With the answer No, the question is shown once and nothing is deleted.
    Dialogs::queueAnswer(QMessageBox::No);
    ui->btnElimina->click();
    ASSERT_EQ(Dialogs::shownMessages().size(), 1);
    EXPECT_EQ(Dialogs::shownMessages()[0].text, u"Si vuole eliminare l'articolo selezionato?"_s);
    EXPECT_EQ(Dialogs::shownMessages()[0].caption, u"Rovenzia - Magazzino"_s);
    EXPECT_EQ(articleCount(), 6);

    Dialogs::queueAnswer(QMessageBox::Yes);
    ui->btnElimina->click();
    EXPECT_EQ(testDb.value(u"select count(*) from G_MAGAZZINO where ID_MAGAZZINO = 3"_s).toInt(), 0);
    EXPECT_EQ(listedIds(*ui->qryMagazzino), (std::vector<int>{1, 2, 4, 5, 6}));
    // Another workstation sees it gone: nothing is left pending.
    auto other = testDb.secondConnection();
    EXPECT_EQ(other->selectValue(u"select count(*) from G_MAGAZZINO"_s).toInt(), 5);
}

TEST_F(WarehouseTest, DeleteOnAnEmptyListAsksNothing)
{
    openWindow();
    // A Yes answer is queued, yet with no articles no question is shown.
    Dialogs::queueAnswer(QMessageBox::Yes);
    ui->btnElimina->click();
    EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

// Administrators create and edit; anyone deletes. The rule holds also when
// the buttons are pressed while enabled by other means.
TEST_F(WarehouseTest, OnlyAdministratorsCreateAndEdit)
{
    insertFixture();
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "user");
        loginAs(admin ? u"ADMIN"_s : u"MARIO"_s, admin);
        TfrmRicercaMagazzino &w = openWindow();
        std::vector<int> opened;
        // The editor stub records the id it is opened with and returns false.
        w.setArticleEditor([&](QWidget *, int id) {
            opened.push_back(id);
            return false;
        });
        EXPECT_EQ(ui->btnNuovo->isEnabled(), admin);
        EXPECT_EQ(ui->btnModifica->isEnabled(), admin);
        EXPECT_TRUE(ui->btnElimina->isEnabled());

        ASSERT_TRUE(ui->qryMagazzino->locate(u"ID_MAGAZZINO"_s, 4));
        ui->btnNuovo->setEnabled(true);
        ui->btnModifica->setEnabled(true);
        // For a user, the buttons are forced on and clicked, and the double click is emitted
        // directly. The editor must still never open.
        ui->btnNuovo->click();
        ui->btnModifica->click();
        emit ui->DBAdvGrid1->doubleClicked(ui->DBAdvGrid1->model()->index(ui->qryMagazzino->recNo(), 0));
        // "Nuovo" opens the editor with -1, while "Modifica" and the double click open it with the
        // current key, 4.
        EXPECT_EQ(opened, admin ? (std::vector<int>{-1, 4, 4}) : std::vector<int>{});

        Dialogs::queueAnswer(QMessageBox::Yes);
        ui->btnElimina->click();
        EXPECT_EQ(testDb.value(u"select count(*) from G_MAGAZZINO where ID_MAGAZZINO = 4"_s).toInt(), 0);
        // Article 4 is written back so the next role can locate it again.
        testDb.exec(u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, GIACENZA, PREZZO_LISTINO) "
                    "values (4, 'X%1', 10, 55)"_s);
    }
}

// The list is read again after "Nuovo articolo" whatever happened, after
// "Modifica" only when the editor closed with OK.
TEST_F(WarehouseTest, EditRefreshesOnlyAfterOkAndNewAlwaysRefreshes)
{
    insertFixture();
    TfrmRicercaMagazzino &w = openWindow();
    bool answerOk = false;
    int next = 100;
    // The editor stand-in adds an article behind the list, as another save would.
    w.setArticleEditor([&](QWidget *, int) {
        testDb.exec(u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, GIACENZA, PREZZO_LISTINO) "
                    "values (:I, 'NEW', 1, 1)"_s,
                    {{u"I"_s, next++}});
        return answerOk;
    });
    ASSERT_TRUE(ui->qryMagazzino->locate(u"ID_MAGAZZINO"_s, 2));
    const int row = ui->qryMagazzino->recNo();

    ui->btnModifica->click(); // closed with "Chiudi"
    // The first edit returned false: row 100 exists but the list is not read again, so it still
    // holds 6.
    EXPECT_EQ(listedIds(*ui->qryMagazzino).size(), 6u);
    answerOk = true;
    ui->btnModifica->click(); // saved
    // After the second edit returns true, the list is read again with rows 100 and 101, giving 8,
    // and stays on the same record.
    EXPECT_EQ(listedIds(*ui->qryMagazzino).size(), 8u);
    EXPECT_EQ(ui->qryMagazzino->recNo(), row);
    answerOk = false;
    ui->btnNuovo->click(); // closed without saving: read again all the same
    // "Nuovo" reads the list again even though it returned false, showing 102 too: 9.
    EXPECT_EQ(listedIds(*ui->qryMagazzino).size(), 9u);
}
