#include "sales/PreventiviU.h"

#include "core/AppContext.h"
#include "core/TyreSizeRow.h"
#include "database/DataSet.h"
#include "database/StoredProc.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Named.h"
#include "platform/widgets/SearchKeys.h"
#include "platform/widgets/TabOrder.h"
#include "sales/DettaglioPreventivoU.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;
using rovenzia::named;

TfrmPreventivi::TfrmPreventivi(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    rovenzia::resetOnEscape(this, [this] { btnResetClick(); });
    setObjectName(u"frmPreventivi"_s);
    setWindowTitle(u"Rovenzia - Gestione preventivi"_s);
    setMinimumSize(1000, 600);

    qryPreventivi = new db::DataSet(m_context.database(), this);
    qryPreventivi->setObjectName(u"qryPreventivi"_s);
    qryPreventivi->setReadOnly(true);
    tbUtenti = new db::DataSet(m_context.database(), this);
    tbUtenti->setObjectName(u"tbUtenti"_s);
    tbUtenti->setReadOnly(true);
    spEliminaPreventivo = new db::StoredProc(m_context.database(), u"ELIMINA_PREVENTIVO"_s);

    buildWindow();
    FormCreate();

    rovenzia::centreOnScreen(this);
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmPreventivi::~TfrmPreventivi()
{
    delete spEliminaPreventivo;
}

void TfrmPreventivi::setQuoteEditor(QuoteEditor editor)
{
    m_quoteEditor = std::move(editor);
}

int TfrmPreventivi::openQuoteEditor(int quoteId)
{
    if (m_quoteEditor)
        return m_quoteEditor(this, quoteId);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<TfrmDettaglioPreventivo> editor;
    try {
        editor = std::make_unique<TfrmDettaglioPreventivo>(m_context, this);
        editor->ApriPreventivo(quoteId);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    editor->exec();
    return editor->quoteId();
}

void TfrmPreventivi::buildWindow()
{
    gbParametri = named(new QGroupBox(u"Parametri di ricerca"_s, this), u"gbParametri"_s);
    auto label = [this](const QString &text) { return new QLabel(text, gbParametri); };
    teNumPrev = named(new QLineEdit(gbParametri), u"teNumPrev"_s);
    teNumPrev->setMaxLength(11);
    teCodiceCliente = named(new QLineEdit(gbParametri), u"teCodiceCliente"_s);
    teCodiceCliente->setMaxLength(20);
    teRagioneSociale = named(new QLineEdit(gbParametri), u"teRagioneSociale"_s);
    teRagioneSociale->setMaxLength(128);
    teTarga = named(new QLineEdit(gbParametri), u"teTarga"_s);
    teTarga->setMaxLength(20);
    teCodArticolo = named(new QLineEdit(gbParametri), u"teCodArticolo"_s);
    teCodArticolo->setMaxLength(32);
    teRagioneSociale->setMinimumWidth(220);
    lblUtente = label(u"Utente:"_s);
    cbUtente = named(new LookupComboBox(gbParametri), u"cbUtente"_s);
    teDataDa = named(new rovenzia::DatePicker(gbParametri), u"teDataDa"_s);
    teDataA = named(new rovenzia::DatePicker(gbParametri), u"teDataA"_s);
    for (rovenzia::DatePicker *picker : {teDataDa, teDataA})
        picker->setShowCheckbox(true);

    cbLarghezza = named(new LookupComboBox(gbParametri), u"cbLarghezza"_s);
    cbLarghezza->setLookup(m_context.widths(), u"COD_LARGHEZZA"_s, {{u"VALORE"_s, u"Largh."_s, 70}}, QSize(90, 250));
    cbAltezza = named(new LookupComboBox(gbParametri), u"cbAltezza"_s);
    cbAltezza->setLookup(m_context.aspectRatios(), u"COD_ALTEZZA"_s, {{u"VALORE"_s, u"Spalla"_s, 70}}, QSize(90, 250));
    cbRaggio = named(new LookupComboBox(gbParametri), u"cbRaggio"_s);
    cbRaggio->setLookup(m_context.rims(), u"COD_RAGGIO"_s, {{u"VALORE"_s, u"Raggio"_s, 70}}, QSize(90, 250));
    cbTipoGomme = named(new LookupComboBox(gbParametri), u"cbTipoGomme"_s);
    cbTipoGomme->setLookup(m_context.tyreTypes(), u"COD_TIPO_GOMME"_s,
                           {{u"COD_TIPO_GOMME"_s, u"Codice"_s, 60}, {u"DESCRIZIONE"_s, u"Descrizione"_s, 110}},
                           QSize(170, 250));
    for (LookupComboBox *box : {cbUtente, cbLarghezza, cbAltezza, cbRaggio, cbTipoGomme}) {
        box->setMinimumWidth(box == cbUtente ? 120 : box == cbTipoGomme ? 100 : 64);
        connect(box, &QComboBox::currentIndexChanged, this, rovenzia::guardedSlot(this, &TfrmPreventivi::lookupChosen));
    }

    // Four rows of labelled boxes in three label/box column pairs; the
    // company name takes the spare width.
    teRagioneSociale->setMinimumWidth(150);
    auto *filters = new QGridLayout;
    filters->addWidget(label(u"N. preventivo:"_s), 0, 0);
    filters->addWidget(teNumPrev, 0, 1);
    filters->addWidget(label(u"Codice cliente:"_s), 0, 2);
    filters->addWidget(teCodiceCliente, 0, 3);
    filters->addWidget(label(u"Rag. sociale:"_s), 0, 4);
    filters->addWidget(teRagioneSociale, 0, 5);
    filters->addWidget(lblUtente, 1, 0);
    filters->addWidget(cbUtente, 1, 1);
    filters->addWidget(label(u"Data da:"_s), 1, 2);
    filters->addWidget(teDataDa, 1, 3);
    filters->addWidget(label(u"a:"_s), 1, 4);
    filters->addWidget(teDataA, 1, 5, Qt::AlignLeft);
    filters->addWidget(label(u"Targa:"_s), 2, 0);
    filters->addWidget(teTarga, 2, 1);
    filters->addWidget(label(u"Tipo:"_s), 2, 2);
    filters->addWidget(cbTipoGomme, 2, 3);
    filters->addWidget(label(u"Codice articolo:"_s), 2, 4);
    filters->addWidget(teCodArticolo, 2, 5);
    filters->addWidget(label(u"Misura"_s), 3, 0);
    filters->addLayout(rovenzia::tyreSizeRow(gbParametri, cbLarghezza, cbAltezza, cbRaggio), 3, 1, 1, 3);
    filters->setColumnStretch(5, 1);

    btnCerca = named(new QPushButton(u"Ricerca"_s, gbParametri), u"btnCerca"_s);
    btnReset = named(new QPushButton(u"Reset"_s, gbParametri), u"btnReset"_s);
    btnApri = named(new QPushButton(u"Modifica"_s, gbParametri), u"btnApri"_s);
    btnNuovo = named(new QPushButton(u"Nuovo preventivo"_s, gbParametri), u"btnNuovo"_s);
    btnElimina = named(new QPushButton(u"Elimina"_s, gbParametri), u"btnElimina"_s);
    btnChiudi = named(new QPushButton(u"Chiudi"_s, gbParametri), u"btnChiudi"_s);
    for (QPushButton *b : {btnReset, btnApri, btnNuovo, btnElimina, btnChiudi})
        b->setAutoDefault(false);
    btnCerca->setDefault(true); // Enter searches
    // Searching beside the filters, the list's own buttons in a row under
    // them, as in the customer search.
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnCerca);
    buttons->addWidget(btnReset);
    buttons->addStretch();

    auto *top = new QHBoxLayout(gbParametri);
    top->addLayout(filters, 1);
    top->addSpacing(24);
    top->addLayout(buttons);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(btnNuovo);
    listButtons->addWidget(btnApri);
    listButtons->addWidget(btnElimina);
    listButtons->addStretch();
    listButtons->addWidget(btnChiudi);

    gridClienti = named(new db::DataSetGrid(qryPreventivi, this), u"gridClienti"_s);
    gridClienti->setHeaderFiltersEnabled(true);
    db::DataSetModel *model = gridClienti->dataModel();
    model->addColumn(u"NUMERO"_s, u"Numero"_s).alignment = Qt::AlignRight | Qt::AlignVCenter;
    model->addColumn(u"DATA_PREV"_s, u"Data"_s);
    model->addColumn(u"TARGA"_s, u"Targa"_s);
    model->addColumn(u"RAGIONE_SOCIALE"_s, u"Rag. sociale"_s);
    model->addColumn(u"INDIRIZZO"_s, u"Indirizzo"_s);
    model->addColumn(u"CAP"_s, u"Cap"_s);
    model->addColumn(u"LOCALITA"_s, u"Località"_s);
    model->addColumn(u"PROVINCIA"_s, u"Prov."_s);
    model->addColumn(u"NOTE"_s, u"Note"_s);
    gridClienti->setColumnWidths({70, 120, 90, 260, 220, 55, 160, 45, 260});
    gridClienti->setSpareWidthColumn(3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbParametri);
    layout->addLayout(listButtons);
    layout->addWidget(gridClienti, 1);

    connectGuarded(btnCerca, this, &TfrmPreventivi::btnCercaClick);
    connectGuarded(btnReset, this, &TfrmPreventivi::btnResetClick);
    connectGuarded(btnApri, this, &TfrmPreventivi::ApriSelezionato);
    connect(gridClienti, &QAbstractItemView::doubleClicked, this,
            [this] { rovenzia::runGuarded([this] { ApriSelezionato(); }); });
    connectGuarded(btnNuovo, this, &TfrmPreventivi::btnNuovoClick);
    connectGuarded(btnElimina, this, &TfrmPreventivi::btnEliminaClick);
    connectGuarded(btnChiudi, this, &TfrmPreventivi::btnChiudiClick);
}

void TfrmPreventivi::FormCreate()
{
    cdsLookup = {};
    const rovenzia::LoginState &login = m_context.login();
    // Code and name only, never the passwords. A user who is not an
    // administrator finds only their own quotes (a bound condition of every
    // search) and the box shows their code.
    tbUtenti->setSql(sales::quoteUsersSql(!login.isAdmin));
    if (!login.isAdmin)
        tbUtenti->setParam(u"COD_UTENTE"_s, login.currentUser);
    tbUtenti->open();
    if (login.isAdmin) {
        cbUtente->setLookup(tbUtenti, u"COD_UTENTE"_s, {{u"NOME"_s, u"Utente"_s, 180}}, QSize(200, 250));
    } else {
        cbUtente->setLookup(tbUtenti, u"COD_UTENTE"_s, {{u"COD_UTENTE"_s, u"Utente"_s, 180}}, QSize(200, 250));
        cbUtente->setKey(login.currentUser);
    }
    lblUtente->setEnabled(login.isAdmin);
    cbUtente->setEnabled(login.isAdmin);
    ImpostaDate();
    rovenzia::runGuarded([this] { CostruisciRicerca(); });
}

void TfrmPreventivi::lookupChosen()
{
    cdsLookup.COD_TIPO_GOMME = cbTipoGomme->key();
    cdsLookup.COD_LARGHEZZA = cbLarghezza->key();
    cdsLookup.COD_ALTEZZA = cbAltezza->key();
    cdsLookup.COD_RAGGIO = cbRaggio->key();
    cdsLookup.COD_UTENTE = cbUtente->key();
}

void TfrmPreventivi::ImpostaDate()
{
    const QDate today = m_context.today();
    teDataDa->setDate(today.addDays(-7));
    teDataA->setDate(today);
    teDataDa->setChecked(false);
    teDataA->setChecked(false);
}

sales::QuoteFilter TfrmPreventivi::currentFilter() const
{
    sales::QuoteFilter f;
    f.number = teNumPrev->text();
    f.customerCode = teCodiceCliente->text();
    f.companyName = teRagioneSociale->text();
    // The lookup filters compare the chosen code, not the text shown.
    f.userCode = cdsLookup.COD_UTENTE;
    if (teDataDa->isChecked())
        f.dateFrom = teDataDa->date();
    if (teDataA->isChecked())
        f.dateTo = teDataA->date();
    f.plate = teTarga->text();
    f.widthCode = cdsLookup.COD_LARGHEZZA;
    f.aspectRatioCode = cdsLookup.COD_ALTEZZA;
    f.rimCode = cdsLookup.COD_RAGGIO;
    f.tyreTypeCode = cdsLookup.COD_TIPO_GOMME;
    f.articleCode = teCodArticolo->text();
    return f;
}

void TfrmPreventivi::CostruisciRicerca()
{
    gridClienti->clearHeaderFilters();
    qryPreventivi->close();
    const rovenzia::LoginState &login = m_context.login();
    const sales::Query query = sales::quoteSearchSql(currentFilter(), !login.isAdmin, login.currentUser);
    qryPreventivi->setSql(query.sql);
    qryPreventivi->clearParams();
    for (auto it = query.params.cbegin(); it != query.params.cend(); ++it)
        qryPreventivi->setParam(it.key(), it.value());
    qryPreventivi->open();
}

void TfrmPreventivi::btnCercaClick()
{
    CostruisciRicerca();
}

void TfrmPreventivi::btnResetClick()
{
    // The list keeps its rows until the next search.
    if (m_context.login().isAdmin)
        cbUtente->clearChoice();
    for (QLineEdit *edit : {teNumPrev, teCodiceCliente, teRagioneSociale, teTarga, teCodArticolo})
        edit->clear();
    ImpostaDate();
    for (LookupComboBox *box : {cbTipoGomme, cbLarghezza, cbAltezza, cbRaggio})
        box->clearChoice();
    lookupChosen();
    gridClienti->clearHeaderFilters();
}

void TfrmPreventivi::refreshOn(int quoteId)
{
    const int position = qryPreventivi->recNo();
    qryPreventivi->close();
    qryPreventivi->open();
    if (quoteId > 0 && qryPreventivi->locate(u"ID_PREVENTIVO"_s, quoteId))
        return;
    if (position >= 0 && !qryPreventivi->setRecNo(position) && qryPreventivi->recordCount() > 0)
        qryPreventivi->last();
}

void TfrmPreventivi::btnNuovoClick()
{
    const int current = qryPreventivi->recNo() >= 0 ? qryPreventivi->fieldByName(u"ID_PREVENTIVO"_s).asInteger() : -1;
    const int shown = openQuoteEditor(-1);
    // On the new quote when it was saved and is listed.
    refreshOn(shown > 0 ? shown : current);
}

void TfrmPreventivi::ApriSelezionato()
{
    if (!qryPreventivi->isActive() || qryPreventivi->isEmpty() || qryPreventivi->recNo() < 0)
        return;
    const int id = qryPreventivi->fieldByName(u"ID_PREVENTIVO"_s).asInteger();
    openQuoteEditor(id);
    // After every close: the editor may have saved before it was closed.
    refreshOn(id);
}

void TfrmPreventivi::btnEliminaClick()
{
    if (!qryPreventivi->isActive() || qryPreventivi->isEmpty() || qryPreventivi->recNo() < 0)
        return;
    if (rovenzia::Dialogs::question(u"Si vuole eliminare il preventivo selezionato?"_s,
                                    u"Rovenzia - Gestione preventivi"_s, QMessageBox::Warning, this)
        != QMessageBox::Yes)
        return;
    spEliminaPreventivo->setParam(u"IDPREVENTIVO"_s, qryPreventivi->fieldByName(u"ID_PREVENTIVO"_s).asInteger());
    spEliminaPreventivo->execProc();
    db::RefreshDataSet(*qryPreventivi);
}

void TfrmPreventivi::btnChiudiClick()
{
    accept();
}
