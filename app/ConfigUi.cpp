/*
 * Creates every widget of the configuration window's Ui part: the database group, the tabbed pages
 * (company, lookup grids, client counter, printing, agenda, mail and SMS, users), the record
 * toolbar and the bottom row of buttons. build() runs the builders in a fixed order: buildPages
 * creates the tab pages the later builders parent their widgets to, and buildNavigator creates
 * paNavigator before buildBottomRow places it. buildBottomRow runs last because it lays
 * gbDatabase, the tab widget and the toolbar into the window's main layout. No signals are
 * connected here. workDays() and mailAndSMSBoxes() pair widgets with entries of
 * rovenzia::settings.
 */
#include "app/ConfigUi.h"

#include "core/ConfigGrid.h"
#include "core/Settings.h"
#include "platform/widgets/ConnectionStatus.h"
#include "platform/widgets/DateTimeTyping.h"
#include "platform/widgets/Icons.h"
#include "platform/widgets/Named.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A time box without seconds that steps by 10 minutes.
class TenMinuteTimeEdit : public QTimeEdit
{
public:
    // The display format has no seconds section, so only hours and minutes are shown and typed.
    explicit TenMinuteTimeEdit(QWidget *parent)
        : QTimeEdit(parent)
    {
        setDisplayFormat(TfrmConfig::Ui::timeFormat());
        rovenzia::typeIntoSections(this);
    }
    // Each arrow, key or wheel step moves the time by 600 seconds. For example, 08.50 stepped up
    // once gives 09.00, and stepped down twice gives 08.30. QTime::addSecs wraps around midnight,
    // so 23.55 plus one step gives 00.05.
    void stepBy(int steps) override { setTime(time().addSecs(steps * 600)); }

protected:
    // Both directions stay enabled at every time, so stepping wraps across midnight through stepBy
    // instead of stopping at the box's minimum or maximum.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// Creates a named line edit owned by parent, adds it to form with caption as its label, and
// returns it so the caller can keep it in a Ui member.
QLineEdit *formRow(QFormLayout *form, QWidget *parent, const QString &name, const QString &caption)
{
    QLineEdit *edit = rovenzia::named(new QLineEdit(parent), name);
    form->addRow(caption, edit);
    return edit;
}

// autoDefault is turned off so that pressing Enter in one of the dialog's line edits does not
// trigger this button.
QPushButton *plainButton(const QString &caption, QWidget *parent, const QString &name, const QString &toolTip)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setAutoDefault(false);
    return button;
}

// A grid filling its tab page.
ConfigGrid *pageGrid(QWidget *page, db::DataSet *dataSet, const QString &name)
{
    // The grid gets a zero-margin layout installed on the page, so it fills the whole tab. The
    // page must not already have a layout, or this one would not be installed.
    auto *grid = new ConfigGrid(dataSet, page);
    grid->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    return grid;
}

} // namespace

QString TfrmConfig::Ui::emptyLogoHint()
{
    // The label shows this text while it holds no image.
    return u"Nessun logo: clicca qui per caricare un'immagine"_s;
}

QString TfrmConfig::Ui::timeFormat()
{
    // Hours are on a 24-hour clock, with a dot between hours and minutes, for example 14.30.
    return u"HH.mm"_s;
}

TfrmConfig::Ui::WorkDays TfrmConfig::Ui::workDays() const
{
    namespace settings = rovenzia::settings;
    // Seven pairs, Monday to Sunday. Each pairs a day check box from the agenda page with the
    // address of its rovenzia::settings entry.
    return {{{cbLun, &settings::WorkMonday},
             {cbMar, &settings::WorkTuesday},
             {cbMer, &settings::WorkWednesday},
             {cbGio, &settings::WorkThursday},
             {cbVen, &settings::WorkFriday},
             {cbSab, &settings::WorkSaturday},
             {cbDom, &settings::WorkSunday}}};
}

TfrmConfig::Ui::SettingBoxes TfrmConfig::Ui::mailAndSMSBoxes() const
{
    namespace settings = rovenzia::settings;
    // Nine pairs, each linking a mail or SMS line edit to its settings entry. The SMS sender
    // number and name edits and the SMS kind buttons are not in this list.
    return {{{teServerSMTP, &settings::SmtpServer},
             {tePortaSMTP, &settings::SmtpPort},
             {teUsernameSMTP, &settings::SmtpUser},
             {tePasswordSMTP, &settings::SmtpPassword},
             {teMittenteSMTP, &settings::SmtpSender},
             {teNomeMittenteSMTP, &settings::SmtpSenderName},
             {teServerSMS, &settings::SMSServer},
             {teUsernameSMS, &settings::SMSUser},
             {tePasswordSMS, &settings::SMSPassword}}};
}

void TfrmConfig::Ui::build(TfrmConfig *window, const DataSets &dataSets, bool importWired)
{
    buildDatabaseGroup(window, importWired);
    buildPages(window);
    buildCompanyPage();
    buildLookupPages(dataSets);
    buildCounterPage();
    buildPrintPage();
    buildAgendaPage();
    // A single horizontal layout on the mail and SMS page holds both groups side by side. Each
    // group is added with stretch 1, so they share the width equally.
    auto *mailAndSMS = new QHBoxLayout(tsMailingSMS);
    buildMailGroup(mailAndSMS);
    buildSMSGroup(mailAndSMS);
    buildNavigator(window);
    buildBottomRow(window);
}

void TfrmConfig::Ui::buildDatabaseGroup(QWidget *window, bool importWired)
{
    // The group sits above the tabs. It holds the connect and import buttons, the server,
    // database, user and password fields, and a status label with an error line below them.
    gbDatabase = new QGroupBox(u"Parametri di accesso al Database"_s, window);
    gbDatabase->setObjectName(u"gbDatabase"_s);
    btnConnect = plainButton(u"Test Connessione"_s, gbDatabase, u"btnConnect"_s, u"Test connessione"_s);
    btnImport = plainButton(u"Importa i vecchi dati"_s, gbDatabase, u"btnImport"_s,
                            u"Importa i dati dalla vecchia versione di Calvetra"_s);
    // Shown only while connected; its place stays so the group does not shift.
    QSizePolicy importPolicy = btnImport->sizePolicy();
    importPolicy.setRetainSizeWhenHidden(true);
    btnImport->setSizePolicy(importPolicy);
    btnImport->setVisible(false);
    // Enabled once the app layer has wired the import window.
    btnImport->setEnabled(importWired);
    edDatasource = rovenzia::named(new QLineEdit(gbDatabase), u"edDatasource"_s);
    edCatalog = rovenzia::named(new QLineEdit(gbDatabase), u"edCatalog"_s);
    edUsername = rovenzia::named(new QLineEdit(gbDatabase), u"edUsername"_s);
    edPassword = rovenzia::named(new QLineEdit(gbDatabase), u"edPassword"_s);
    edPassword->setEchoMode(QLineEdit::Password);
    // The label comes from the shared connection-status helper. Its minimum width keeps it from
    // collapsing when it shows no text.
    lblConnDB = rovenzia::connectionStatusLabel(gbDatabase);
    lblConnDB->setMinimumWidth(40);
    edErrors = rovenzia::named(new QLineEdit(gbDatabase), u"edErrors"_s);
    // Read-only, so it can only show the outcome of a connection and cannot be typed into.
    edErrors->setReadOnly(true);

    // A three-row grid. The label and edit pairs take columns 1 to 4 of rows 0 and 1. Row 2 holds
    // the status label in column 1, with the error line spanning columns 2 to 4.
    auto *g = new QGridLayout(gbDatabase);
    g->setContentsMargins(8, 4, 8, 6);
    g->setVerticalSpacing(4);
    g->addWidget(btnConnect, 0, 0);
    g->addWidget(btnImport, 1, 0);
    g->addWidget(new QLabel(u"Server:"_s, gbDatabase), 0, 1, Qt::AlignRight);
    g->addWidget(edDatasource, 0, 2);
    g->addWidget(new QLabel(u"Database:"_s, gbDatabase), 0, 3, Qt::AlignRight);
    g->addWidget(edCatalog, 0, 4);
    g->addWidget(new QLabel(u"Utente:"_s, gbDatabase), 1, 1, Qt::AlignRight);
    g->addWidget(edUsername, 1, 2);
    g->addWidget(new QLabel(u"Password:"_s, gbDatabase), 1, 3, Qt::AlignRight);
    g->addWidget(edPassword, 1, 4);
    g->addWidget(lblConnDB, 2, 1);
    g->addWidget(edErrors, 2, 2, 1, 3);
    // Stretch factors 1 and 2 give the database edit twice the spare width of the server edit.
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 2);
}

void TfrmConfig::Ui::buildPages(QWidget *window)
{
    pgcConfigurazione = new QTabWidget(window);
    pgcConfigurazione->setObjectName(u"pgcConfigurazione"_s);
    // Tabs are added in call order, so their indices follow the lines below, from Azienda at 0 to
    // Utenti at 10.
    auto page = [this](const QString &name, const QString &caption) {
        auto *w = new QWidget(pgcConfigurazione);
        w->setObjectName(name);
        pgcConfigurazione->addTab(w, caption);
        return w;
    };
    tsAzienda = page(u"tsAzienda"_s, u"Azienda"_s);
    tbsMarche = page(u"tbsMarche"_s, u"Marche"_s);
    tbsLarghezza = page(u"tbsLarghezza"_s, u"Larghezza"_s);
    tbsAltezze = page(u"tbsAltezze"_s, u"Altezza"_s);
    tbsRaggio = page(u"tbsRaggio"_s, u"Raggio"_s);
    tbsCategorie = page(u"tbsCategorie"_s, u"Categoria"_s);
    tsPreferenzeStampa = page(u"tsPreferenzeStampa"_s, u"Preferenze stampa"_s);
    tsAgenda = page(u"tsAgenda"_s, u"Agenda"_s);
    // In a tab label a single & marks a mnemonic letter, so && is needed to show one ampersand.
    tsMailingSMS = page(u"tsMailingSMS"_s, u"Mailing && SMS"_s);
    tbsNumeratoreClientiPrev = page(u"tbsNumeratoreClientiPrev"_s, u"Numeratore Clienti Preventivi"_s);
    tsUtenti = page(u"tsUtenti"_s, u"Utenti"_s);
}

void TfrmConfig::Ui::buildCompanyPage()
{
    // The form has no parent yet. It becomes owned by tsAzienda when the enclosing layout is
    // installed by setLayout at the end of this method.
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto row = [&](const QString &name, const QString &caption) {
        QLineEdit *e = rovenzia::named(new QLineEdit(tsAzienda), name);
        e->setMinimumWidth(260);
        form->addRow(caption, e);
        return e;
    };
    edRagSoc = row(u"edRagSoc"_s, u"Ragione Sociale (per le stampe):"_s);
    edIndirizzo = row(u"edIndirizzo"_s, u"Indirizzo:"_s);
    edLocalita = row(u"edLocalita"_s, u"Località:"_s);
    edCap = row(u"edCap"_s, u"CAP:"_s);
    edProv = row(u"edProv"_s, u"Provincia:"_s);
    edTelefono = row(u"edTelefono"_s, u"Telefono:"_s);
    edFax = row(u"edFax"_s, u"Fax:"_s);
    edEmail = row(u"edEmail"_s, u"Indirizzo Email:"_s);
    edSitoWeb = row(u"edSitoWeb"_s, u"Sito Web:"_s);
    cbUseLogin = new QCheckBox(u"ABILITA GESTIONE UTENTI CON PASSWORD"_s, tsAzienda);
    cbUseLogin->setObjectName(u"cbUseLogin"_s);

    auto *logoPanel = new QGroupBox(u"Immagine Azienda"_s, tsAzienda);
    logoPanel->setObjectName(u"paLogo"_s);
    auto *logoLayout = new QVBoxLayout(logoPanel);
    edLogo = new QLabel(logoPanel);
    edLogo->setObjectName(u"edLogo"_s);
    // The fixed 500 by 200 size has the same 5:2 proportion the note below asks of the uploaded
    // image.
    edLogo->setFixedSize(500, 200);
    edLogo->setAlignment(Qt::AlignCenter);
    edLogo->setText(emptyLogoHint());
    edLogo->setFrameShape(QFrame::StyledPanel);
    edLogo->setToolTip(u"Clicca per caricare una nuova immagine"_s);
    edLogo->setCursor(Qt::PointingHandCursor);
    auto *note = new QLabel(
        u"Logo aziendale - caricare un'immagine Jpeg con queste proporzioni: 5x2 (es. 1000  x 400 pixel)"_s, logoPanel);
    note->setWordWrap(true);
    logoLayout->addWidget(edLogo);
    logoLayout->addWidget(note);

    auto *h = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(cbUseLogin);
    left->addStretch();
    // The left column gets stretch 1 and the logo column none, so any extra width goes to the form
    // and the logo panel keeps its fixed size.
    h->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(logoPanel);
    right->addStretch();
    h->addLayout(right);
    tsAzienda->setLayout(h);
}

void TfrmConfig::Ui::buildLookupPages(const DataSets &dataSets)
{
    using Kind = ConfigGridModel::Kind;
    // The brands grid gets readable captions. The four grids built in the loop below use the field
    // names themselves as column captions.
    gridMarche = pageGrid(tbsMarche, dataSets.brands, u"gridMarche"_s);
    gridMarche->gridModel()->addColumn(u"COD_MARCA"_s, u"Codice"_s);
    gridMarche->gridModel()->addColumn(u"DESCRIZIONE"_s, u"Descrizione"_s);
    gridMarche->setColumnWidths({160, 647});
    struct Lookup
    {
        QWidget *page;
        db::DataSet *dataSet;
        QString name, key, other;
        ConfigGrid **grid;
    };
    // Each entry holds the address of the Ui member it fills. The loop stores each new grid
    // through that pointer, so gridCategoria is set only after the loop, in time for the call that
    // follows it.
    for (const Lookup &lookup :
         {Lookup{tbsLarghezza, dataSets.widths, u"gridLarghezze"_s, u"COD_LARGHEZZA"_s, u"VALORE"_s, &gridLarghezze},
          Lookup{tbsAltezze, dataSets.aspectRatios, u"gridAltezze"_s, u"COD_ALTEZZA"_s, u"VALORE"_s, &gridAltezze},
          Lookup{tbsRaggio, dataSets.rims, u"gridRaggio"_s, u"COD_RAGGIO"_s, u"VALORE"_s, &gridRaggio},
          Lookup{tbsCategorie, dataSets.categories, u"gridCategoria"_s, u"COD_CATEGORIA"_s, u"DESCRIZIONE"_s,
                 &gridCategoria}}) {
        ConfigGrid *grid = pageGrid(lookup.page, lookup.dataSet, lookup.name);
        grid->gridModel()->addColumn(lookup.key, lookup.key);
        // VALORE columns are numeric and DESCRIZIONE columns are text. For example, the width
        // grid's second column is a Number, while the category grid's is Text.
        grid->gridModel()->addColumn(lookup.other, lookup.other,
                                     lookup.other == u"VALORE"_s ? Kind::Number : Kind::Text);
        grid->setColumnWidths({160, 648});
        *lookup.grid = grid;
    }
    // With tab navigation off, Tab moves focus out of the category grid instead of from cell to
    // cell.
    gridCategoria->setTabKeyNavigation(false);

    // Five columns: the password column uses the Password kind and the admin column the Flag kind.
    // The widths add up to 808, about the same total as the lookup grids.
    DBAdvGrid1 = pageGrid(tsUtenti, dataSets.users, u"DBAdvGrid1"_s);
    DBAdvGrid1->gridModel()->addColumn(u"COD_UTENTE"_s, u"Codice"_s);
    DBAdvGrid1->gridModel()->addColumn(u"NOME"_s, u"Utente"_s);
    DBAdvGrid1->gridModel()->addColumn(u"PASSWD"_s, u"Password"_s, Kind::Password);
    DBAdvGrid1->gridModel()->addColumn(u"EMAIL"_s, u"Email"_s);
    DBAdvGrid1->gridModel()->addColumn(u"IS_ADMIN"_s, u"Amministratore"_s, Kind::Flag);
    DBAdvGrid1->setColumnWidths({100, 200, 200, 227, 81});
    // The users table keeps its key order: a header click changes nothing.
    DBAdvGrid1->horizontalHeader()->setSortIndicatorShown(false);
}

void TfrmConfig::Ui::buildCounterPage()
{
    edUltimoNumero = rovenzia::named(new QLineEdit(tbsNumeratoreClientiPrev), u"edUltimoNumero"_s);
    edUltimoNumero->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The validator must match the whole text, so it accepts only digits or an empty box. For
    // example, "" and "120" are accepted, while "12a" and "-5" are rejected.
    edUltimoNumero->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edUltimoNumero));
    edUltimoNumero->setFixedWidth(160);
    auto *form = new QFormLayout(tbsNumeratoreClientiPrev);
    form->addRow(u"Ultimo numero"_s, edUltimoNumero);
}

void TfrmConfig::Ui::buildPrintPage()
{
    auto *l = new QVBoxLayout(tsPreferenzeStampa);
    cbPrinter = new QComboBox(tsPreferenzeStampa);
    cbPrinter->setObjectName(u"cbPrinter"_s);
    cbTemplate = new QComboBox(tsPreferenzeStampa);
    cbTemplate->setObjectName(u"cbTemplate"_s);
    // The template box is editable, so a template name can be typed that is not in the list.
    // NoInsert keeps typed text from being added to the list's items.
    cbTemplate->setEditable(true);
    cbTemplate->setInsertPolicy(QComboBox::NoInsert);
    chkStampaEtichetteA4 = new QCheckBox(u" Stampa etichette su formato A4 standard"_s, tsPreferenzeStampa);
    chkStampaEtichetteA4->setObjectName(u"chkStampaEtichetteA4"_s);
    cbDebugPrint = new QCheckBox(u"Produci file di output per verifica (debug)"_s, tsPreferenzeStampa);
    cbDebugPrint->setObjectName(u"cbDebugPrint"_s);
    l->addWidget(new QLabel(u"Stampante predefinita per etichette:"_s, tsPreferenzeStampa));
    l->addWidget(cbPrinter);
    l->addWidget(new QLabel(u"Modello per stampa etichette:"_s, tsPreferenzeStampa));
    l->addWidget(cbTemplate);
    l->addSpacing(8);
    l->addWidget(chkStampaEtichetteA4);
    l->addWidget(cbDebugPrint);
    l->addStretch();
    cbPrinter->setMaximumWidth(420);
    cbTemplate->setMaximumWidth(420);
}

void TfrmConfig::Ui::buildAgendaPage()
{
    auto *outer = new QVBoxLayout(tsAgenda);
    auto *group = new QGroupBox(u"  Giorni / orario lavorativi  "_s, tsAgenda);
    group->setObjectName(u"gbGiorni"_s);
    auto *g = new QGridLayout(group);
    // Places each day's check box in row 0, in the given column, Monday at 0 through Sunday at 6.
    // The time labels below span columns 0 to 1 and the time edits columns 2 to 3.
    auto day = [&](const QString &name, const QString &caption, int column) {
        auto *c = new QCheckBox(caption, group);
        c->setObjectName(name);
        g->addWidget(c, 0, column);
        return c;
    };
    cbLun = day(u"cbLun"_s, u"Lun"_s, 0);
    cbMar = day(u"cbMar"_s, u"Mar"_s, 1);
    cbMer = day(u"cbMer"_s, u"Mer"_s, 2);
    cbGio = day(u"cbGio"_s, u"Gio"_s, 3);
    cbVen = day(u"cbVen"_s, u"Ven"_s, 4);
    cbSab = day(u"cbSab"_s, u"Sab"_s, 5);
    cbDom = day(u"cbDom"_s, u"Dom"_s, 6);
    teStart = new TenMinuteTimeEdit(group);
    teStart->setObjectName(u"teStart"_s);
    teEnd = new TenMinuteTimeEdit(group);
    teEnd->setObjectName(u"teEnd"_s);
    teStart->setMaximumWidth(100);
    teEnd->setMaximumWidth(100);
    g->addWidget(new QLabel(u"Ora inizio"_s, group), 1, 0, 1, 2);
    g->addWidget(teStart, 1, 2, 1, 2);
    g->addWidget(new QLabel(u"Ora fine"_s, group), 2, 0, 1, 2);
    g->addWidget(teEnd, 2, 2, 1, 2);
    outer->addWidget(group);
    outer->addStretch();
}

void TfrmConfig::Ui::buildMailGroup(QBoxLayout *page)
{
    auto *mail = new QGroupBox(u"  Parametri server di posta  "_s, tsMailingSMS);
    mail->setObjectName(u"gbPosta"_s);
    // A two-column form whose labels come from formRow. The password edit below masks its input.
    auto *form = new QFormLayout(mail);
    teServerSMTP = formRow(form, mail, u"teServerSMTP"_s, u"Server SMTP"_s);
    tePortaSMTP = formRow(form, mail, u"tePortaSMTP"_s, u"Porta"_s);
    teUsernameSMTP = formRow(form, mail, u"teUsernameSMTP"_s, u"Username"_s);
    tePasswordSMTP = formRow(form, mail, u"tePasswordSMTP"_s, u"Password"_s);
    tePasswordSMTP->setEchoMode(QLineEdit::Password);
    teMittenteSMTP = formRow(form, mail, u"teMittenteSMTP"_s, u"Email mittente"_s);
    teNomeMittenteSMTP = formRow(form, mail, u"teNomeMittenteSMTP"_s, u"Nome mittente"_s);
    page->addWidget(mail, 1);
}

void TfrmConfig::Ui::buildSMSGroup(QBoxLayout *page)
{
    auto *sms = new QGroupBox(u"  Parametri provider SMS"_s, tsMailingSMS);
    sms->setObjectName(u"gbSMS"_s);
    auto *form = new QFormLayout(sms);
    teServerSMS = formRow(form, sms, u"teServerSMS"_s, u"URL SMS"_s);
    teUsernameSMS = formRow(form, sms, u"teUsernameSMS"_s, u"Username"_s);
    tePasswordSMS = formRow(form, sms, u"tePasswordSMS"_s, u"Password"_s);
    tePasswordSMS->setEchoMode(QLineEdit::Password);
    cbTipoSMS = new QGroupBox(u"Tipo SMS"_s, sms);
    cbTipoSMS->setObjectName(u"cbTipoSMS"_s);
    // The button group is owned by the SMS kind box. It gives the three radio buttons ids 0, 1 and
    // 2 for Basic, Classic and Classic +, and as an exclusive group lets only one be checked at a
    // time.
    smsKindButtons = new QButtonGroup(cbTipoSMS);
    smsKindButtons->setObjectName(u"smsKindButtons"_s);
    auto *kindRow = new QHBoxLayout(cbTipoSMS);
    const QStringList kinds{u"Basic"_s, u"Classic"_s, u"Classic +"_s};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *radio = new QRadioButton(kinds[i], cbTipoSMS);
        // The object names are rbTipoSMS0 to rbTipoSMS2, matching the ids given to the button
        // group.
        radio->setObjectName(u"rbTipoSMS%1"_s.arg(i));
        smsKindButtons->addButton(radio, i);
        kindRow->addWidget(radio);
    }
    form->addRow(cbTipoSMS);
    teNumeroMittenteSMS = formRow(form, sms, u"teNumeroMittenteSMS"_s, u"Numero mitt:"_s);
    // The sender number is limited to 20 characters. The sender name's limit of 11 matches the
    // limit stated in its tooltip.
    teNumeroMittenteSMS->setMaxLength(20);
    teNumeroMittenteSMS->setToolTip(u"Numero telefono mittente"_s);
    teNomeMittenteSMS = formRow(form, sms, u"teNomeMittenteSMS"_s, u"Nome mitt:"_s);
    teNomeMittenteSMS->setMaxLength(11);
    teNomeMittenteSMS->setToolTip(
        u"Nome da visualizzare al posto del numero mittente (non disponibile per SMS tipo Basic - max 11 char)"_s);
    // Both buttons use plainButton, so Enter typed in the SMS fields does not fire a test send or
    // a credit check.
    btnTestSMS = plainButton(u"Test"_s, sms, u"btnTestSMS"_s, u"Test di invio SMS (non utilizza il credito)"_s);
    btnCredito = plainButton(u"Credito"_s, sms, u"btnCredito"_s, u"Verifica credito residuo ed sms rimanenti"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnTestSMS);
    buttons->addWidget(btnCredito);
    form->addRow(buttons);
    page->addWidget(sms, 1);
}

void TfrmConfig::Ui::buildNavigator(QWidget *window)
{
    paNavigator = new QToolBar(window);
    paNavigator->setObjectName(u"paNavigator"_s);
    paNavigator->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each action is owned by the window, and its tooltip repeats its text because the toolbar
    // shows icons only. An action built with std::nullopt gets no icon.
    auto action = [window](const QString &name, const QString &text, std::optional<rovenzia::Icon> icon) {
        auto *a = new QAction(text, window);
        a->setObjectName(name);
        a->setToolTip(text);
        if (icon)
            a->setIcon(rovenzia::icon(*icon));
        return a;
    };
    using rovenzia::Icon;
    DataSetFirst1 = action(u"DataSetFirst1"_s, u"Primo record"_s, Icon::First);
    DataSetPrior1 = action(u"DataSetPrior1"_s, u"Record precedente"_s, Icon::Prior);
    DataSetNext1 = action(u"DataSetNext1"_s, u"Record successivo"_s, Icon::Next);
    DataSetLast1 = action(u"DataSetLast1"_s, u"Ultimo record"_s, Icon::Last);
    DataSetInsert1 = action(u"DataSetInsert1"_s, u"Inserisci"_s, Icon::Insert);
    DataSetEdit1 = action(u"DataSetEdit1"_s, u"Modifica"_s, Icon::Edit);
    DataSetDelete1 = action(u"DataSetDelete1"_s, u"Elimina"_s, Icon::Delete);
    DataSetRefresh1 = action(u"DataSetRefresh1"_s, u"Rileggi dati dal DB"_s, Icon::Refresh);
    // Registra and DataSetCancel1 have no icon and are not placed on the toolbar. The bottom row
    // has separate buttons with the same captions.
    Registra = action(u"Registra"_s, u"Registra"_s, std::nullopt);
    DataSetCancel1 = action(u"DataSetCancel1"_s, u"Annulla input"_s, std::nullopt);
    paNavigator->addActions({DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1});
    paNavigator->addSeparator();
    paNavigator->addActions({DataSetInsert1, DataSetEdit1, DataSetDelete1});
    paNavigator->addSeparator();
    paNavigator->addAction(DataSetRefresh1);
    // All ten actions are added to the window itself, including the two not on the toolbar, so any
    // shortcut given to them works while the window is active.
    window->addActions({DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1, DataSetInsert1, DataSetEdit1,
                        DataSetDelete1, DataSetRefresh1, Registra, DataSetCancel1});
}

void TfrmConfig::Ui::buildBottomRow(QWidget *window)
{
    // The three bottom buttons also have autoDefault turned off, so Enter in a field does not
    // close the window or save input.
    btnEsci = new QPushButton(u"Chiudi"_s, window);
    btnEsci->setObjectName(u"btnEsci"_s);
    btnRegistra = new QPushButton(u"Registra"_s, window);
    btnRegistra->setObjectName(u"btnRegistra"_s);
    btnAnnulla = new QPushButton(u"Annulla input"_s, window);
    btnAnnulla->setObjectName(u"btnAnnulla"_s);
    for (QPushButton *b : {btnEsci, btnRegistra, btnAnnulla})
        b->setAutoDefault(false);

    // The record toolbar sits at the left of the bottom row. The stretch pushes Chiudi, Registra
    // and Annulla input to the right edge.
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(paNavigator);
    bottom->addStretch();
    bottom->addWidget(btnEsci);
    bottom->addWidget(btnRegistra);
    bottom->addWidget(btnAnnulla);

    // Installing the main layout parents the database group, the tab widget and the toolbar to the
    // window. The tab widget's stretch of 1 gives it all the extra height.
    auto *main = new QVBoxLayout(window);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(gbDatabase);
    main->addWidget(pgcConfigurazione, 1);
    main->addLayout(bottom);
}
