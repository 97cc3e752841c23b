/*
 * Tests what ticking sets and pressing the SMS or e-mail button hands to the sending dialog. Each
 * case ticks sets, clicks the button inside withModal, reads the dialog's recipient list as
 * "customer=value" lines and the warnings shown before it, then checks that the ticks survive. A
 * second test swaps the context's tyreSetEditor opener for a recording lambda: activating a row
 * opens that set, and the list reloads with the same filter only when the editor reports OK.
 */
#include "RecallFixture.h"

#include "messaging/InvioEmailU.h"
#include "messaging/InvioSmsU.h"

#include <QPushButton>

namespace {

// One hand-off case: which button to press, which sets to tick, and what the user must see.
struct HandOffCase
{
    const char *name;
    bool sms;
    std::vector<int> ticked;
    QStringList warnings; // messages before the dialog
    QStringList lines;    // the dialog's list; empty: no dialog
};

void PrintTo(const HandOffCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecallHandOff : public RecallTest, public ::testing::WithParamInterface<HandOffCase>
{
};

// Warning shown when only some ticked customers lack a mobile number.
const QString NoMobile = u"Attenzione: alcuni contatti selezionati non hanno numero di cellulare."_s;
const QString NoAddress = u"Attenzione: alcuni contatti selezionati non hanno indirizzo email."_s;

const HandOffCase kHandOffs[] = {
    // Sets 1 and 2 belong to one customer: one line for both.
    {"sms_one_line_per_recipient_and_a_warning",
     true,
     {1, 2, 3, 4},
     {NoMobile},
     {u"ROSSI SRL Mario=333 111 2222"_s, u"BIANCHI=+39 333 444"_s}},
    {"sms_blank_number_is_no_number", true, {5, 6}, {NoMobile}, {u"GIALLI=0039 347 555"_s}},
    {"sms_nothing_ticked", true, {}, {u"Nessun numero di cellulare presente."_s}, {}},
    {"sms_no_ticked_set_has_a_number", true, {4, 5, 7}, {u"Nessun numero di cellulare presente."_s}, {}},
    {"email_one_line_per_recipient",
     false,
     {1, 2, 4},
     {},
     {u"ROSSI SRL Mario=rossi@example.it"_s, u"VERDI=verdi@example.it"_s}},
    {"email_empty_address_is_no_address", false, {3, 5, 6}, {NoAddress}, {u"GIALLI=gialli@example.it"_s}},
    {"email_nothing_ticked", false, {}, {u"Nessun indirizzo email presente."_s}, {}},
};

} // namespace

TEST_P(RecallHandOff, ListsTheTickedCustomers)
{
    const HandOffCase &c = GetParam();
    insertFixture();
    TfrmRichiami &w = openWindow();
    // Ticks go in order, but the final check compares them sorted.
    for (int id : c.ticked)
        tick(w, id);

    QStringList shownLines;
    QStringList messagesBefore;
    const QString dialogName = c.sms ? u"frmInvioSMS"_s : u"frmInvioEmail"_s;
    // The button is clicked inside withModal, so the dialog is read and closed before the click
    // returns.
    const bool opened = withModal(
        dialogName, [&] { (c.sms ? ui->btnInviaSMS : ui->btnInvioEmail)->click(); },
        [&](QDialog &dialog) {
            // Taken while the dialog is open, since only warnings shown before it count.
            messagesBefore = messages();
            shownLines = lines(*dialog.findChild<QTableWidget *>(u"listaDestinatari"_s));
            // The dialog is opened without a parent widget.
            EXPECT_EQ(dialog.parentWidget(), nullptr);
        });

    // For example, SMS with sets 4, 5 and 7 gets no dialog: VERDI has no mobile, NERI's is only
    // blanks and set 7 has no customer.
    EXPECT_EQ(opened, !c.lines.isEmpty());
    // Without a dialog, every message from the send attempt is compared.
    EXPECT_EQ(opened ? messagesBefore : messages(), c.warnings);
    EXPECT_EQ(shownLines, c.lines);
    // The list is not reloaded and the ticks stay.
    std::vector<int> ticked = c.ticked;
    std::sort(ticked.begin(), ticked.end());
    // Sending neither reloads the list nor clears any tick.
    EXPECT_EQ(tickedInGrid(), ticked);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecallHandOff, ::testing::ValuesIn(kHandOffs),
                         [](const ::testing::TestParamInfo<HandOffCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(RecallTest, DoubleClickOpensTheSetAndReloadsAfterOk)
{
    insertFixture();
    QList<int> opened;
    bool answer = false;
    // The replaced opener records each set it is asked to open, and on OK changes that set's
    // location, as a save would.
    context().openers().tyreSetEditor = [&](QWidget *owner, int setId) {
        EXPECT_NE(owner, nullptr);
        opened << setId;
        if (answer) // the editor saved: the list must show it
            testDb.exec(u"update GOMME set UBICAZIONE = 'Z99' where ID_TRENO_GOMMA = :id"_s, {{u"id"_s, setId}});
        return answer;
    };
    TfrmRichiami &w = openWindow();
    // Lower location bound "B": sets 2, 3, 4, 5, 6 and 7, which leaves set 4 listed.
    ui->teUbiDa->setText(u"B"_s);
    ui->btnCerca->click();
    const QString listed = ui->qryStock->sql();
    // Set 3 is ticked so that a reload shows up as a lost tick.
    tick(w, 3);
    ASSERT_TRUE(ui->qryStock->locate(u"ID_TRENO_GOMMA"_s, 4));
    const int row = ui->qryStock->recNo();

    // Closed any other way than OK: the list and its ticks stay.
    emit ui->AdvgridStock->recordActivated();
    // Cancelling opens set 4 once and keeps set 3's tick, so the list was not reloaded.
    EXPECT_EQ(opened, QList<int>{4});
    EXPECT_EQ(tickedInGrid(), std::vector<int>{3});

    // OK: the same filter again, the changed row, no tick.
    answer = true;
    emit ui->AdvgridStock->recordActivated();
    EXPECT_EQ(opened, (QList<int>{4, 4}));
    // OK repeats the same statement, clears the ticks, keeps set 4 current and shows its new
    // location Z99.
    EXPECT_EQ(ui->qryStock->sql(), listed);
    EXPECT_TRUE(tickedInGrid().empty());
    EXPECT_EQ(ui->qryStock->recNo(), row);
    EXPECT_EQ(ui->qryStock->fieldByName(u"UBICAZIONE"_s).asString(), u"Z99"_s);

    // An empty list opens nothing.
    ui->teTarga->setText(u"NESSUNA"_s);
    // No plate matches, so the list is empty.
    ui->btnCerca->click();
    emit ui->AdvgridStock->recordActivated();
    // Activating an empty list calls the opener no further.
    EXPECT_EQ(opened.size(), 2);
}
