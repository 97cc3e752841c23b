/*
 * Builds and binds the edits of one CLIENTI row on a caller's dialog, and runs the steps a
 * customer window shares. The constructor creates the dataset, the edits and the buttons, then
 * binds each edit to its field. The window calls layOut() to place them. While inserting,
 * proposeCode() and save() rely on NewCustomerCode: a proposal is shown first, and a code is
 * handed out only at the post. Enter in the CAP edit is caught by eventFilter() and fills the town
 * instead of pressing "Ok".
 */
#include "core/CustomerForm.h"

#include "core/SharedTexts.h"
#include "database/DataSet.h"
#include "database/widgets/FieldBinder.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Icons.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

using namespace Qt::StringLiterals;

namespace rovenzia {

CustomerForm::CustomerForm(QDialog *window, db::Database &database, const QString &sql, Options options)
    : m_window(window)
    , m_database(database)
{
    // The dataset is a child of the window, but the destructor deletes it explicitly before the
    // window's own children go.
    tbClienti = new db::DataSet(database, window);
    tbClienti->setObjectName(u"tbClienti"_s);
    tbClienti->setSql(sql);
    // Posts go to CLIENTI with CODICE_CLIENTE as the key.
    tbClienti->setUpdateTable(u"CLIENTI"_s, {u"CODICE_CLIENTE"_s});

    createEdits(options.shortName);
    // Needed so that Enter in the CAP edit reaches eventFilter() before the default "Ok" button
    // sees it.
    teCap->installEventFilter(this);
    btnOk = new QPushButton(u"Ok"_s, window);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Annulla"_s, window);
    btnCancel->setObjectName(u"btnCancel"_s);
    // Without this, the Cancel button would become the default button while it has focus, and
    // Enter would cancel.
    btnCancel->setAutoDefault(false);
    bindEdits(options.capitals);
}

CustomerForm::~CustomerForm()
{
    // The dataset goes before the widgets it notifies; a customer not saved
    // with "Ok" is dropped, never posted on the way out.
    QObject::disconnect(tbClienti, nullptr, m_window, nullptr);
    // The binder works on tbClienti, so it is deleted first.
    delete m_binder;
    delete tbClienti;
}

void CustomerForm::createEdits(bool shortName)
{
    auto edit = [this](const QString &name) {
        auto *e = new QLineEdit(m_window);
        e->setObjectName(name);
        return e;
    };
    teCodiceCliente = edit(u"teCodiceCliente"_s);
    btnRefresh = new QPushButton(icon(Icon::Refresh), QString(), m_window);
    btnRefresh->setObjectName(u"btnRefresh"_s);
    btnRefresh->setToolTip(u"Recupera nuovo codice"_s);
    btnRefresh->setAutoDefault(false);
    btnRefresh->setFixedWidth(28);
    teRagSociale = edit(u"teRagSociale"_s);
    teNome = edit(u"teNome"_s);
    // Without shortName, teNomeBreve stays null; bindEdits() and layOut() both skip it.
    if (shortName)
        teNomeBreve = edit(u"teNomeBreve"_s);
    teIndirizzo = edit(u"teIndirizzo"_s);
    teCap = edit(u"teCap"_s);
    teLocalita = edit(u"teLocalita"_s);
    teProvincia = edit(u"teProvincia"_s);
    teCF = edit(u"teCF"_s);
    tePIva = edit(u"tePIva"_s);
    teTelefono = edit(u"teTelefono"_s);
    teCellulare = edit(u"teCellulare"_s);
    teCellulare->setToolTip(u"Per utilizzare il servizio di invio SMS, il campo deve contenere solo numeri \n"
                            u"senza spazi, punteggiature, e senza prefisso internazionale"_s);
    teEmail = edit(u"teEmail"_s);
}

void CustomerForm::bindEdits(bool capitals)
{
    // Phone numbers and the e-mail address are always stored as typed.
    m_binder = new db::FieldBinder(tbClienti, m_window);
    // Each entry holds the widget, the field name and whether the text is upper-cased. The
    // capitals option applies only to names, address and codes.
    const std::tuple<QLineEdit *, const char16_t *, bool> fields[] = {
        {teCodiceCliente, u"CODICE_CLIENTE", capitals},
        {teRagSociale, u"RAGIONE_SOCIALE", capitals},
        {teNome, u"NOME", capitals},
        {teNomeBreve, u"NOME_BREVE", capitals},
        {teIndirizzo, u"INDIRIZZO", capitals},
        {teCap, u"CAP", capitals},
        {teLocalita, u"LOCALITA", capitals},
        {teProvincia, u"PROVINCIA", capitals},
        {teCF, u"CF", capitals},
        {tePIva, u"PIVA", capitals},
        {teTelefono, u"TELEFONO", false},
        {teCellulare, u"CELLULARE", false},
        {teEmail, u"EMAIL", false},
    };
    for (const auto &[widget, field, upperCase] : fields)
        if (widget)
            m_binder->bind(widget, QString::fromUtf16(field), upperCase);
}

QGridLayout *CustomerForm::layOut(std::initializer_list<QPushButton *> buttons)
{
    auto *grid = new QGridLayout;
    // Puts the label in column col and the edit in col + 1. The label is the edit's buddy, so its
    // mnemonic moves focus to the edit. A span of 5 from column 1 reaches the last column, 5.
    auto put = [&](int row, int col, const QString &text, QWidget *w, int span = 1) {
        auto *l = new QLabel(text, m_window);
        l->setBuddy(w);
        grid->addWidget(l, row, col);
        grid->addWidget(w, row, col + 1, 1, span);
    };
    auto *codeRow = new QHBoxLayout;
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->addWidget(teCodiceCliente);
    codeRow->addWidget(btnRefresh);
    // The code row holds the edit and the refresh button in a nested layout, so its label gets no
    // buddy.
    grid->addWidget(new QLabel(u"Codice"_s, m_window), 0, 0);
    grid->addLayout(codeRow, 0, 1);
    int row = 1;
    put(row++, 0, u"Rag. sociale / Cognome"_s, teRagSociale, 5);
    put(row++, 0, u"Nome"_s, teNome, 5);
    if (teNomeBreve)
        put(row++, 0, u"Nome breve"_s, teNomeBreve);
    put(row++, 0, u"Indirizzo"_s, teIndirizzo, 5);
    put(row, 0, u"CAP"_s, teCap);
    put(row, 2, u"Località"_s, teLocalita);
    put(row++, 4, u"Prov."_s, teProvincia);
    put(row, 0, u"Codice Fiscale"_s, teCF);
    put(row++, 2, u"P. IVA"_s, tePIva, 3);
    put(row, 0, u"Telefono"_s, teTelefono);
    put(row++, 2, u"Cellulare"_s, teCellulare, 3);
    put(row, 0, u"Email"_s, teEmail, 5);
    teCap->setMaximumWidth(80);
    teProvincia->setMaximumWidth(50);
    // A tax code (16 capitals) fits whole.
    teCF->setMinimumWidth(teCF->fontMetrics().horizontalAdvance(u"RSSMRA80A01F205XW"_s) + 16);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    for (QPushButton *b : buttons)
        buttonRow->addWidget(b);
    // Becomes the window's layout and takes ownership of the grid and the button row.
    auto *main = new QVBoxLayout(m_window);
    main->addLayout(grid);
    main->addStretch(1);
    main->addLayout(buttonRow);
    return grid;
}

void CustomerForm::proposeCode()
{
    // Outside an insert the row is an existing customer, and its code must not be overwritten.
    // Each call runs the stored procedure again.
    if (tbClienti->state() != db::DataSetState::Insert)
        return;
    tbClienti->fieldByName(u"CODICE_CLIENTE"_s).setValue(m_newCode.propose(m_database));
}

void CustomerForm::enableCodeEdit()
{
    // The code is the row's key, so it can be typed only for a new customer.
    const bool inserting = tbClienti->state() == db::DataSetState::Insert;
    teCodiceCliente->setEnabled(inserting);
    btnRefresh->setEnabled(inserting);
}

void CustomerForm::completeTown()
{
    // Only a row being edited or inserted can take the new field values.
    if (!tbClienti->isEditing())
        return;
    customerdata::Town town;
    if (customerdata::findTown(m_database, teCap->text(), town)) {
        tbClienti->fieldByName(u"LOCALITA"_s).setValue(town.name);
        tbClienti->fieldByName(u"PROVINCIA"_s).setValue(town.province);
        // Focus moves on only when a town was found; with an unknown CAP it stays in the CAP edit.
        teCF->setFocus();
    }
}

bool CustomerForm::requiredDataFilled()
{
    // Trimming means that an entry made only of blanks counts as missing.
    if (teRagSociale->text().trimmed().isEmpty() || teCodiceCliente->text().trimmed().isEmpty()) {
        Dialogs::plain(kRequiredData, Dialogs::defaultCaption(), m_window);
        return false;
    }
    return true;
}

QString CustomerForm::save()
{
    // The proposal only tells the user what the code will likely be: the
    // counter hands the code out just before the post, so two workstations
    // never save the same one. A code typed by the user and already taken
    // fails with the database's message, the row staying in insert.
    const bool inserting = tbClienti->state() == db::DataSetState::Insert;
    db::Field code = tbClienti->fieldByName(u"CODICE_CLIENTE"_s);
    const QString shownCode = code.asString();
    if (inserting)
        code.setValue(m_newCode.codeToSave(m_database, shownCode));
    tbClienti->post(); // commits at once
    const QString saved = tbClienti->fieldByName(u"CODICE_CLIENTE"_s).asString();
    // For example, shown "00042" and saved "00043" produce the message; equal codes give an empty
    // text.
    const QString moved = customerdata::NewCustomerCode::savedUnderAnotherCode(shownCode, saved);
    if (inserting && !moved.isEmpty())
        Dialogs::information(moved, Dialogs::defaultCaption(), m_window);
    return saved;
}

void CustomerForm::discardEdit()
{
    if (tbClienti->isEditing())
        tbClienti->cancel();
}

bool CustomerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == teCap && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is swallowed even when the CAP edit is empty, so "Ok" is never pressed from
            // here; the lookup runs only when the edit has text.
            if (!teCap->text().isEmpty())
                runGuarded([this] { m_townLookup ? m_townLookup() : completeTown(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace rovenzia
