#include "app/ConfigU.h"

#include "core/AppContext.h"
#include "core/ConfigGrid.h"
#include "core/QVShlObj.h"
#include "core/cvUtils.h"
#include "database/widgets/FieldBinder.h"
#include "messaging/SMS_Gateway_Skebby.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/SettingsStore.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ConnectionStatus.h"
#include "platform/widgets/DateTimeTyping.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Icons.h"
#include "platform/widgets/TabOrder.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString TimeFormat = u"HH.mm"_s;

// A time box without seconds that steps by 10 minutes.
class TenMinuteTimeEdit : public QTimeEdit
{
public:
    explicit TenMinuteTimeEdit(QWidget *parent)
        : QTimeEdit(parent)
    {
        setDisplayFormat(TimeFormat);
        rovenzia::typeIntoSections(this);
    }
    void stepBy(int steps) override { setTime(time().addSecs(steps * 600)); }

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

QTime timeFromSetting(const QString &text, const QString &fallback)
{
    for (const QString &format : {u"HH.mm"_s, u"H.mm"_s, u"HH:mm"_s, u"H:mm"_s}) {
        const QTime t = QTime::fromString(text.trimmed(), format);
        if (t.isValid())
            return t;
    }
    return QTime::fromString(fallback, TimeFormat);
}

// What an empty logo panel shows.
QString emptyLogoHint()
{
    return u"Nessun logo: clicca qui per caricare un'immagine"_s;
}

} // namespace

struct TfrmConfig::Private
{
    QString programFolder = QCoreApplication::applicationDirPath();
    db::FieldBinder *configBinder = nullptr;
    db::FieldBinder *counterBinder = nullptr;
    QList<QPushButton *> smsTypeButtons;
    QHash<QWidget *, db::DataSet *> dataWidgets; // data-aware controls and their datasets
    QPointer<db::DataSet> focusDataSet;          // the dataset of the last focused data-aware control
    QHash<QTableView *, ConfigGrid *> grids;
    QHash<ConfigGrid *, QString> lookupTables; // grids whose header click reorders the query
    QList<db::DataSet *> ownDataSets;          // the context's datasets this window shows
};

// ---------------------------------------------------------------------------

TfrmConfig::TfrmConfig(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , d(std::make_unique<Private>())
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmConfig"_s);
    setWindowTitle(u"Rovenzia - Configurazione"_s);
    resize(869, 597);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    tbConfig = dsConfig = context.company();
    tbMarche = dsMarche = context.brands();
    tbLarghezze = dsLarghezze = context.widths();
    tbAltezze = dsAltezze = context.aspectRatios();
    tbRaggio = dsRaggio = context.rims();
    tbCategorie = dsCategorie = context.categories();
    tbNumeratoreClienti = dsNumeratoreClienti = context.customerCounter();
    tbNumeratoreClientiPrev = dsNumeratoreClientiPrev = context.previousCustomerCounter();
    tbUtenti = dsUtenti = context.users();
    tbTipiGomme = dsTipiGomme = context.tyreTypes();
    d->ownDataSets = context.lookups();

    // Deletes ask first (the company row and the tyre types excepted); posts
    // and deletes are committed by the dataset layer as they succeed. A
    // cancelled edit only discards that edit: the shared transaction is left
    // alone, so no other window's work is ever rolled back.
    for (db::DataSet *ds : {tbMarche, tbLarghezze, tbAltezze, tbRaggio, tbCategorie, tbNumeratoreClienti,
                            tbNumeratoreClientiPrev, tbUtenti})
        ds->setBeforeDelete([this](db::DataSet &) {
            const auto
                answer = rovenzia::Dialogs::questionYesNoCancel(u"Attenzione: confermi cancellazione del record?"_s,
                                                                rovenzia::Dialogs::defaultCaption(),
                                                                QMessageBox::Warning, this);
            return answer == QMessageBox::Yes;
        });
    connect(tbConfig, &db::DataSet::currentRowChanged, this, rovenzia::guardedSlot(this, &TfrmConfig::ShowLogo));
    connect(tbConfig, &db::DataSet::posted, this, rovenzia::guardedSlot([this] { m_context.applyLoginSetting(); }));
    connect(&context, &rovenzia::AppContext::connectionChanged, this, [this](bool connected) {
        if (connected)
            showConnectionState(true, u"Connessione al database riuscita!"_s);
        else
            showConnectionState(false, QString());
    });

    // ---- top group: database access
    gbDatabase = new QGroupBox(u"Parametri di accesso al Database"_s, this);
    gbDatabase->setObjectName(u"gbDatabase"_s);
    btnConnect = new QPushButton(u"Test Connessione"_s, gbDatabase);
    btnConnect->setObjectName(u"btnConnect"_s);
    btnConnect->setToolTip(u"Test connessione"_s);
    btnConnect->setAutoDefault(false);
    btnImport = new QPushButton(u"Importa i vecchi dati"_s, gbDatabase);
    btnImport->setObjectName(u"btnImport"_s);
    btnImport->setToolTip(u"Importa i dati dalla vecchia versione di Calvetra"_s);
    btnImport->setAutoDefault(false);
    // Shown only while connected; its place stays so the group does not shift.
    QSizePolicy importPolicy = btnImport->sizePolicy();
    importPolicy.setRetainSizeWhenHidden(true);
    btnImport->setSizePolicy(importPolicy);
    btnImport->setVisible(false);
    // Enabled once the app layer has wired the import window.
    btnImport->setEnabled(static_cast<bool>(context.openers().legacyImport));
    auto lineEdit = [](QWidget *parent, const QString &name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(name);
        return e;
    };
    edDatasource = lineEdit(gbDatabase, u"edDatasource"_s);
    edCatalog = lineEdit(gbDatabase, u"edCatalog"_s);
    edUsername = lineEdit(gbDatabase, u"edUsername"_s);
    edPassword = lineEdit(gbDatabase, u"edPassword"_s);
    edPassword->setEchoMode(QLineEdit::Password);
    lblConnDB = new QLabel(u"KO"_s, gbDatabase);
    lblConnDB->setObjectName(u"lblConnDB"_s);
    lblConnDB->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lblConnDB->font();
    bold.setBold(true);
    lblConnDB->setFont(bold);
    lblConnDB->setMinimumWidth(40);
    rovenzia::setRed(lblConnDB, true);
    edErrors = lineEdit(gbDatabase, u"edErrors"_s);
    edErrors->setReadOnly(true);
    {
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
        g->setColumnStretch(2, 1);
        g->setColumnStretch(4, 2);
    }

    // ---- the page control
    pgcConfigurazione = new QTabWidget(this);
    pgcConfigurazione->setObjectName(u"pgcConfigurazione"_s);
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
    tsMailingSMS = page(u"tsMailingSMS"_s, u"Mailing && SMS"_s);
    tbsNumeratoreClientiPrev = page(u"tbsNumeratoreClientiPrev"_s, u"Numeratore Clienti Preventivi"_s);
    tsUtenti = page(u"tsUtenti"_s, u"Utenti"_s);

    // ---- Azienda
    {
        d->configBinder = new db::FieldBinder(tbConfig, this);
        auto *form = new QFormLayout;
        form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto bound = [&](const QString &name, const QString &caption, const QString &field) {
            QLineEdit *e = lineEdit(tsAzienda, name);
            e->setMinimumWidth(260);
            form->addRow(caption, e);
            d->configBinder->bind(e, field);
            d->dataWidgets.insert(e, tbConfig);
            return e;
        };
        edRagSoc = bound(u"edRagSoc"_s, u"Ragione Sociale (per le stampe):"_s, u"RAGSOC"_s);
        edIndirizzo = bound(u"edIndirizzo"_s, u"Indirizzo:"_s, u"INDIRIZZO"_s);
        edLocalita = bound(u"edLocalita"_s, u"Località:"_s, u"LOCALITA"_s);
        edCap = bound(u"edCap"_s, u"CAP:"_s, u"CAP"_s);
        edProv = bound(u"edProv"_s, u"Provincia:"_s, u"PROV"_s);
        edTelefono = bound(u"edTelefono"_s, u"Telefono:"_s, u"TELEFONO"_s);
        edFax = bound(u"edFax"_s, u"Fax:"_s, u"FAX"_s);
        edEmail = bound(u"edEmail"_s, u"Indirizzo Email:"_s, u"EMAIL"_s);
        edSitoWeb = bound(u"edSitoWeb"_s, u"Sito Web:"_s, u"SITOWEB"_s);
        cbUseLogin = new QCheckBox(u"ABILITA GESTIONE UTENTI CON PASSWORD"_s, tsAzienda);
        cbUseLogin->setObjectName(u"cbUseLogin"_s);
        d->configBinder->bind(cbUseLogin, u"USELOGIN"_s, u"1"_s, u"0"_s);
        d->dataWidgets.insert(cbUseLogin, tbConfig);

        auto *logoPanel = new QGroupBox(u"Immagine Azienda"_s, tsAzienda);
        logoPanel->setObjectName(u"paLogo"_s);
        auto *logoLayout = new QVBoxLayout(logoPanel);
        edLogo = new QLabel(logoPanel);
        edLogo->setObjectName(u"edLogo"_s);
        edLogo->setFixedSize(500, 200);
        edLogo->setAlignment(Qt::AlignCenter);
        edLogo->setText(emptyLogoHint());
        edLogo->setFrameShape(QFrame::StyledPanel);
        edLogo->setToolTip(u"Clicca per caricare una nuova immagine"_s);
        edLogo->setCursor(Qt::PointingHandCursor);
        edLogo->installEventFilter(this);
        auto *note = new QLabel(
            u"Logo aziendale - caricare un'immagine Jpeg con queste proporzioni: 5x2 (es. 1000  x 400 pixel)"_s,
            logoPanel);
        note->setWordWrap(true);
        logoLayout->addWidget(edLogo);
        logoLayout->addWidget(note);

        auto *h = new QHBoxLayout;
        auto *left = new QVBoxLayout;
        left->addLayout(form);
        left->addWidget(cbUseLogin);
        left->addStretch();
        h->addLayout(left, 1);
        auto *right = new QVBoxLayout;
        right->addWidget(logoPanel);
        right->addStretch();
        h->addLayout(right);
        tsAzienda->setLayout(h);
    }

    // ---- lookup grids and users
    auto grid = [this](QWidget *pageWidget, db::DataSet *ds, const QString &name) {
        auto *g = new ConfigGrid(ds, pageWidget);
        g->setObjectName(name);
        auto *l = new QVBoxLayout(pageWidget);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(g);
        d->grids.insert(g, g);
        d->dataWidgets.insert(g, ds);
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, g](int section) { rovenzia::runGuarded([&] { gridCanSort(g, section); }); });
        return g;
    };
    using Kind = ConfigGridModel::Kind;
    {
        auto *g = grid(tbsMarche, tbMarche, u"gridMarche"_s);
        g->gridModel()->addColumn(u"COD_MARCA"_s, u"Codice"_s);
        g->gridModel()->addColumn(u"DESCRIZIONE"_s, u"Descrizione"_s);
        g->setColumnWidths({160, 647});
        gridMarche = g;
        d->lookupTables.insert(g, u"MARCHE"_s);
    }
    struct Lookup
    {
        QWidget *page;
        db::DataSet *ds;
        QString name, table, key, other;
        QTableView **member;
    };
    for (const Lookup &lk :
         {Lookup{tbsLarghezza, tbLarghezze, u"gridLarghezze"_s, u"LARGHEZZA"_s, u"COD_LARGHEZZA"_s, u"VALORE"_s,
                 &gridLarghezze},
          Lookup{tbsAltezze, tbAltezze, u"gridAltezze"_s, u"ALTEZZA"_s, u"COD_ALTEZZA"_s, u"VALORE"_s, &gridAltezze},
          Lookup{tbsRaggio, tbRaggio, u"gridRaggio"_s, u"RAGGIO"_s, u"COD_RAGGIO"_s, u"VALORE"_s, &gridRaggio},
          Lookup{tbsCategorie, tbCategorie, u"gridCategoria"_s, u"CATEGORIA"_s, u"COD_CATEGORIA"_s, u"DESCRIZIONE"_s,
                 &gridCategoria}}) {
        auto *g = grid(lk.page, lk.ds, lk.name);
        g->gridModel()->addColumn(lk.key, lk.key);
        g->gridModel()->addColumn(lk.other, lk.other, lk.other == u"VALORE"_s ? Kind::Number : Kind::Text);
        g->setColumnWidths({160, 648});
        *lk.member = g;
        d->lookupTables.insert(g, lk.table);
    }
    gridCategoria->setTabKeyNavigation(false);
    {
        auto *g = grid(tsUtenti, tbUtenti, u"DBAdvGrid1"_s);
        g->gridModel()->addColumn(u"COD_UTENTE"_s, u"Codice"_s);
        g->gridModel()->addColumn(u"NOME"_s, u"Utente"_s);
        g->gridModel()->addColumn(u"PASSWD"_s, u"Password"_s, Kind::Password);
        g->gridModel()->addColumn(u"EMAIL"_s, u"Email"_s);
        g->gridModel()->addColumn(u"IS_ADMIN"_s, u"Amministratore"_s, Kind::Flag);
        g->setColumnWidths({100, 200, 200, 227, 81});
        // The users table keeps its key order: a header click changes nothing.
        g->horizontalHeader()->setSortIndicatorShown(false);
        DBAdvGrid1 = g;
    }

    // ---- Numeratore Clienti Preventivi
    {
        d->counterBinder = new db::FieldBinder(tbNumeratoreClienti, this);
        edUltimoNumero = lineEdit(tbsNumeratoreClientiPrev, u"edUltimoNumero"_s);
        edUltimoNumero->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edUltimoNumero->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edUltimoNumero));
        edUltimoNumero->setFixedWidth(160);
        d->counterBinder->bind(edUltimoNumero, u"ULTIMO_NUMERO"_s);
        d->dataWidgets.insert(edUltimoNumero, tbNumeratoreClienti);
        auto *form = new QFormLayout(tbsNumeratoreClientiPrev);
        form->addRow(u"Ultimo numero"_s, edUltimoNumero);
    }

    // ---- Preferenze stampa
    {
        auto *l = new QVBoxLayout(tsPreferenzeStampa);
        cbPrinter = new QComboBox(tsPreferenzeStampa);
        cbPrinter->setObjectName(u"cbPrinter"_s);
        cbTemplate = new QComboBox(tsPreferenzeStampa);
        cbTemplate->setObjectName(u"cbTemplate"_s);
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
        connect(chkStampaEtichetteA4, &QCheckBox::toggled, this, &TfrmConfig::chkStampaEtichetteA4Click);
    }

    // ---- Agenda
    {
        auto *outer = new QVBoxLayout(tsAgenda);
        auto *group = new QGroupBox(u"  Giorni / orario lavorativi  "_s, tsAgenda);
        group->setObjectName(u"gbGiorni"_s);
        auto *g = new QGridLayout(group);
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

    // ---- Mailing & SMS
    {
        auto *outer = new QHBoxLayout(tsMailingSMS);
        auto *mail = new QGroupBox(u"  Parametri server di posta  "_s, tsMailingSMS);
        mail->setObjectName(u"gbPosta"_s);
        auto *mf = new QFormLayout(mail);
        auto row = [&](QFormLayout *f, QWidget *parentWidget, const QString &name, const QString &caption) {
            QLineEdit *e = lineEdit(parentWidget, name);
            f->addRow(caption, e);
            return e;
        };
        teServerSMTP = row(mf, mail, u"teServerSMTP"_s, u"Server SMTP"_s);
        tePortaSMTP = row(mf, mail, u"tePortaSMTP"_s, u"Porta"_s);
        teUsernameSMTP = row(mf, mail, u"teUsernameSMTP"_s, u"Username"_s);
        tePasswordSMTP = row(mf, mail, u"tePasswordSMTP"_s, u"Password"_s);
        tePasswordSMTP->setEchoMode(QLineEdit::Password);
        teMittenteSMTP = row(mf, mail, u"teMittenteSMTP"_s, u"Email mittente"_s);
        teNomeMittenteSMTP = row(mf, mail, u"teNomeMittenteSMTP"_s, u"Nome mittente"_s);

        auto *sms = new QGroupBox(u"  Parametri provider SMS"_s, tsMailingSMS);
        sms->setObjectName(u"gbSMS"_s);
        auto *sf = new QFormLayout(sms);
        teServerSMS = row(sf, sms, u"teServerSMS"_s, u"URL SMS"_s);
        teUsernameSMS = row(sf, sms, u"teUsernameSMS"_s, u"Username"_s);
        tePasswordSMS = row(sf, sms, u"tePasswordSMS"_s, u"Password"_s);
        tePasswordSMS->setEchoMode(QLineEdit::Password);
        cbTipoSMS = new QGroupBox(u"Tipo SMS"_s, sms);
        cbTipoSMS->setObjectName(u"cbTipoSMS"_s);
        smsKindButtons = new QButtonGroup(cbTipoSMS);
        auto *rl = new QHBoxLayout(cbTipoSMS);
        const QStringList kinds{u"Basic"_s, u"Classic"_s, u"Classic +"_s};
        for (int i = 0; i < kinds.size(); ++i) {
            auto *rb = new QRadioButton(kinds[i], cbTipoSMS);
            rb->setObjectName(u"rbTipoSMS%1"_s.arg(i));
            smsKindButtons->addButton(rb, i);
            rl->addWidget(rb);
        }
        sf->addRow(cbTipoSMS);
        teNumeroMittenteSMS = row(sf, sms, u"teNumeroMittenteSMS"_s, u"Numero mitt:"_s);
        teNumeroMittenteSMS->setMaxLength(20);
        teNumeroMittenteSMS->setToolTip(u"Numero telefono mittente"_s);
        teNomeMittenteSMS = row(sf, sms, u"teNomeMittenteSMS"_s, u"Nome mitt:"_s);
        teNomeMittenteSMS->setMaxLength(11);
        teNomeMittenteSMS->setToolTip(
            u"Nome da visualizzare al posto del numero mittente (non disponibile per SMS tipo Basic - max 11 char)"_s);
        btnTestSMS = new QPushButton(u"Test"_s, sms);
        btnTestSMS->setObjectName(u"btnTestSMS"_s);
        btnTestSMS->setToolTip(u"Test di invio SMS (non utilizza il credito)"_s);
        btnTestSMS->setAutoDefault(false);
        btnCredito = new QPushButton(u"Credito"_s, sms);
        btnCredito->setObjectName(u"btnCredito"_s);
        btnCredito->setToolTip(u"Verifica credito residuo ed sms rimanenti"_s);
        btnCredito->setAutoDefault(false);
        auto *bl = new QHBoxLayout;
        bl->addStretch();
        bl->addWidget(btnTestSMS);
        bl->addWidget(btnCredito);
        sf->addRow(bl);
        outer->addWidget(mail, 1);
        outer->addWidget(sms, 1);
        rovenzia::connectGuarded(btnTestSMS, this, &TfrmConfig::btnTestSMSClick);
        rovenzia::connectGuarded(btnCredito, this, &TfrmConfig::btnCreditoClick);
    }

    // ---- bottom bar: record toolbar and buttons
    paNavigator = new QToolBar(this);
    paNavigator->setObjectName(u"paNavigator"_s);
    paNavigator->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto action = [this](const QString &name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        a->setToolTip(text);
        return a;
    };
    DataSetFirst1 = action(u"DataSetFirst1"_s, u"Primo record"_s);
    DataSetPrior1 = action(u"DataSetPrior1"_s, u"Record precedente"_s);
    DataSetNext1 = action(u"DataSetNext1"_s, u"Record successivo"_s);
    DataSetLast1 = action(u"DataSetLast1"_s, u"Ultimo record"_s);
    DataSetInsert1 = action(u"DataSetInsert1"_s, u"Inserisci"_s);
    DataSetEdit1 = action(u"DataSetEdit1"_s, u"Modifica"_s);
    DataSetDelete1 = action(u"DataSetDelete1"_s, u"Elimina"_s);
    DataSetRefresh1 = action(u"DataSetRefresh1"_s, u"Rileggi dati dal DB"_s);
    Registra = action(u"Registra"_s, u"Registra"_s);
    DataSetCancel1 = action(u"DataSetCancel1"_s, u"Annulla input"_s);
    using rovenzia::Icon;
    DataSetFirst1->setIcon(rovenzia::icon(Icon::First));
    DataSetPrior1->setIcon(rovenzia::icon(Icon::Prior));
    DataSetNext1->setIcon(rovenzia::icon(Icon::Next));
    DataSetLast1->setIcon(rovenzia::icon(Icon::Last));
    DataSetInsert1->setIcon(rovenzia::icon(Icon::Insert));
    DataSetEdit1->setIcon(rovenzia::icon(Icon::Edit));
    DataSetDelete1->setIcon(rovenzia::icon(Icon::Delete));
    DataSetRefresh1->setIcon(rovenzia::icon(Icon::Refresh));
    paNavigator->addActions({DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1});
    paNavigator->addSeparator();
    paNavigator->addActions({DataSetInsert1, DataSetEdit1, DataSetDelete1});
    paNavigator->addSeparator();
    paNavigator->addAction(DataSetRefresh1);
    addActions({DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1, DataSetInsert1, DataSetEdit1, DataSetDelete1,
                DataSetRefresh1, Registra, DataSetCancel1});

    // Nothing leaves a slot: a refused post or delete is shown by the one
    // error handler and the dataset stays as it was.
    auto navigate = [this](QAction *action, void (*step)(db::DataSet &)) {
        connect(action, &QAction::triggered, this, [this, step] {
            rovenzia::runGuarded([&] {
                if (auto *ds = navigatorDataSet())
                    step(*ds);
            });
        });
    };
    navigate(DataSetFirst1, [](db::DataSet &ds) { ds.first(); });
    navigate(DataSetPrior1, [](db::DataSet &ds) { ds.prior(); });
    navigate(DataSetNext1, [](db::DataSet &ds) { ds.next(); });
    navigate(DataSetLast1, [](db::DataSet &ds) { ds.last(); });
    connect(DataSetInsert1, &QAction::triggered, this,
            [this] { rovenzia::runGuarded([this] { DataSetInsert1Execute(); }); });
    navigate(DataSetEdit1, [](db::DataSet &ds) { ds.edit(); });
    navigate(DataSetDelete1, [](db::DataSet &ds) { ds.deleteRecord(); });
    navigate(DataSetRefresh1, [](db::DataSet &ds) { RefreshDataSet(ds); });
    navigate(Registra, [](db::DataSet &ds) { ds.post(); });
    navigate(DataSetCancel1, [](db::DataSet &ds) { ds.cancel(); });

    btnEsci = new QPushButton(u"Chiudi"_s, this);
    btnEsci->setObjectName(u"btnEsci"_s);
    btnRegistra = new QPushButton(u"Registra"_s, this);
    btnRegistra->setObjectName(u"btnRegistra"_s);
    btnAnnulla = new QPushButton(u"Annulla input"_s, this);
    btnAnnulla->setObjectName(u"btnAnnulla"_s);
    for (QPushButton *b : {btnEsci, btnRegistra, btnAnnulla})
        b->setAutoDefault(false);
    rovenzia::connectGuarded(btnEsci, this, &TfrmConfig::btnEsciClick);
    connect(btnRegistra, &QPushButton::clicked, Registra, &QAction::trigger);
    connect(btnAnnulla, &QPushButton::clicked, DataSetCancel1, &QAction::trigger);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(paNavigator);
    bottom->addStretch();
    bottom->addWidget(btnEsci);
    bottom->addWidget(btnRegistra);
    bottom->addWidget(btnAnnulla);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(gbDatabase);
    main->addWidget(pgcConfigurazione, 1);
    main->addLayout(bottom);

    rovenzia::connectGuarded(btnConnect, this, &TfrmConfig::btnConnectClick);
    rovenzia::connectGuarded(btnImport, this, &TfrmConfig::btnImportClick);
    connect(pgcConfigurazione, &QTabWidget::currentChanged, this,
            [this] { rovenzia::runGuarded([this] { pgcConfigurazioneChange(); }); });

    // The record actions follow the focused data-aware control and its dataset's state.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        for (QWidget *w = now; w && w != this; w = w->parentWidget())
            if (d->dataWidgets.contains(w)) {
                d->focusDataSet = d->dataWidgets.value(w);
                DataSetInsert1Update();
                return;
            }
    });
    for (db::DataSet *ds : std::as_const(d->ownDataSets)) {
        connect(ds, &db::DataSet::stateChanged, this, &TfrmConfig::DataSetInsert1Update);
        connect(ds, &db::DataSet::currentRowChanged, this, &TfrmConfig::DataSetInsert1Update);
        connect(ds, &db::DataSet::rowsAppended, this, &TfrmConfig::DataSetInsert1Update);
    }

    pgcConfigurazione->setCurrentWidget(tsUtenti);
    DataSetInsert1Update();

    // Wide enough for every tab caption to show without scroll arrows.
    const int tabsWidth = pgcConfigurazione->tabBar()->sizeHint().width() + main->contentsMargins().left()
                          + main->contentsMargins().right() + 8;
    resize(std::max(869, tabsWidth), 597);
}

TfrmConfig::~TfrmConfig()
{
    disconnect(qApp, nullptr, this, nullptr);
    // The datasets belong to the context and outlive the window: drop every
    // hook and connection that points back here.
    for (db::DataSet *ds : std::as_const(d->ownDataSets)) {
        disconnect(ds, nullptr, this, nullptr);
        ds->setBeforeDelete(nullptr);
    }
}

// ---- settings --------------------------------------------------------------

void TfrmConfig::setProgramFolder(const QString &folder)
{
    d->programFolder = folder;
}

void TfrmConfig::FormCreate()
{
    m_context.resetLogin();

    cbPrinter->clear();
    cbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // An empty list says why it is empty.
    cbPrinter->setPlaceholderText(cbPrinter->count() == 0 ? u"Nessuna stampante installata"_s : QString());

    QStringList templates;
    ListFiles(templates, TemplatesFolder() + u"etichettaStock_*.txt"_s, faReadOnly | faArchive);
    cbTemplate->addItems(templates);

    LoadSettings();
    ConnectDatabase();
}

void TfrmConfig::LoadSettings()
{
    namespace settings = rovenzia::settings;
    m_context.loadConnectionSettings(d->programFolder);
    const rovenzia::ConnectionParameters connection = m_context.connectionParameters();
    edCatalog->setText(connection.databaseName);
    edUsername->setText(connection.user);
    edPassword->setText(connection.password);
    edDatasource->setText(connection.host);

    auto read = [this](const settings::Key &key) { return m_context.setting(key); };
    const QString printer = read(settings::Printer);
    int printerIndex = -1;
    for (int i = 0; i < cbPrinter->count(); ++i)
        if (cbPrinter->itemText(i).compare(printer, Qt::CaseInsensitive) == 0) {
            printerIndex = i;
            break;
        }
    cbPrinter->setCurrentIndex(printerIndex);

    chkStampaEtichetteA4->setChecked(read(settings::LabelsOnA4) == u"1"_s);
    chkStampaEtichetteA4Click();
    cbDebugPrint->setChecked(read(settings::DebugPrint) == u"1"_s);
    cbTemplate->setEditText(read(settings::LabelTemplate));

    cbLun->setChecked(read(settings::WorkMonday) == u"1"_s);
    cbMar->setChecked(read(settings::WorkTuesday) == u"1"_s);
    cbMer->setChecked(read(settings::WorkWednesday) == u"1"_s);
    cbGio->setChecked(read(settings::WorkThursday) == u"1"_s);
    cbVen->setChecked(read(settings::WorkFriday) == u"1"_s);
    cbSab->setChecked(read(settings::WorkSaturday) == u"1"_s);
    cbDom->setChecked(read(settings::WorkSunday) == u"1"_s);
    teStart->setTime(timeFromSetting(read(settings::WorkTimeStart), u"08.00"_s));
    teEnd->setTime(timeFromSetting(read(settings::WorkTimeEnd), u"19.00"_s));

    teServerSMTP->setText(read(settings::SmtpServer));
    tePortaSMTP->setText(read(settings::SmtpPort));
    teUsernameSMTP->setText(read(settings::SmtpUser));
    tePasswordSMTP->setText(read(settings::SmtpPassword));
    teMittenteSMTP->setText(read(settings::SmtpSender));
    teNomeMittenteSMTP->setText(read(settings::SmtpSenderName));
    teServerSMS->setText(read(settings::SmsServer));
    teUsernameSMS->setText(read(settings::SmsUser));
    tePasswordSMS->setText(read(settings::SmsPassword));
    // The sender fields come before the kind: a kind that is not a number
    // raises its conversion error here, after every other field is filled,
    // and the window's creation stops before connecting.
    teNumeroMittenteSMS->setText(read(settings::SmsSenderNumber));
    teNomeMittenteSMS->setText(read(settings::SmsSenderName));
    int kind = locale_it::integerFromText(read(settings::SmsKind));
    // As a radio group does: below the first means none, past the last the last.
    kind = std::min(kind, static_cast<int>(smsKindButtons->buttons().size()) - 1);
    if (kind < 0) {
        smsKindButtons->setExclusive(false);
        for (QAbstractButton *b : smsKindButtons->buttons())
            b->setChecked(false);
        smsKindButtons->setExclusive(true);
    } else {
        smsKindButtons->button(kind)->setChecked(true);
    }
}

void TfrmConfig::SaveSettings()
{
    namespace settings = rovenzia::settings;
    auto write = [this](const settings::Key &key, const QString &value) { m_context.setSetting(key, value); };
    write(settings::Host, edDatasource->text());
    write(settings::DatabaseName, edCatalog->text());
    write(settings::Username, edUsername->text());
    write(settings::Password, edPassword->text());
    write(settings::Printer, cbPrinter->currentIndex() >= 0 ? cbPrinter->currentText() : QString());
    auto flag = [](const QCheckBox *box) { return box->isChecked() ? u"1"_s : u"0"_s; };
    write(settings::LabelsOnA4, flag(chkStampaEtichetteA4));
    write(settings::DebugPrint, flag(cbDebugPrint));
    write(settings::LabelTemplate, cbTemplate->currentText());
    write(settings::WorkMonday, flag(cbLun));
    write(settings::WorkTuesday, flag(cbMar));
    write(settings::WorkWednesday, flag(cbMer));
    write(settings::WorkThursday, flag(cbGio));
    write(settings::WorkFriday, flag(cbVen));
    write(settings::WorkSaturday, flag(cbSab));
    write(settings::WorkSunday, flag(cbDom));
    write(settings::WorkTimeStart, teStart->time().toString(TimeFormat));
    write(settings::WorkTimeEnd, teEnd->time().toString(TimeFormat));
    write(settings::SmtpServer, teServerSMTP->text());
    write(settings::SmtpPort, tePortaSMTP->text());
    write(settings::SmtpUser, teUsernameSMTP->text());
    write(settings::SmtpPassword, tePasswordSMTP->text());
    write(settings::SmtpSender, teMittenteSMTP->text());
    write(settings::SmtpSenderName, teNomeMittenteSMTP->text());
    write(settings::SmsServer, teServerSMS->text());
    write(settings::SmsUser, teUsernameSMS->text());
    write(settings::SmsPassword, tePasswordSMS->text());
    write(settings::SmsKind, QString::number(smsKindButtons->checkedId()));
    write(settings::SmsSenderNumber, teNumeroMittenteSMS->text());
    write(settings::SmsSenderName, teNomeMittenteSMS->text());
}

// ---- connection ------------------------------------------------------------

void TfrmConfig::ConnectDatabase()
{
    try {
        edErrors->clear();
        m_context.connectDatabase(); // the context's signal shows the outcome
        pgcConfigurazione->setCurrentWidget(tsAzienda);
    } catch (const rovenzia::Error &e) {
        showConnectionState(false, e.message());
    }
    DataSetInsert1Update();
}

void TfrmConfig::showConnectionState(bool connected, const QString &message)
{
    rovenzia::showConnectionStatus(lblConnDB, edErrors, connected, message);
    btnImport->setVisible(connected);
}

bool TfrmConfig::IsConnected() const
{
    return m_context.isConnected();
}

void TfrmConfig::btnConnectClick()
{
    m_context.setConnectionParameters(
        {edDatasource->text(), edCatalog->text(), edUsername->text(), edPassword->text()});
    ConnectDatabase();
    SaveSettings();
    LoadSettings();
}

void TfrmConfig::chkStampaEtichetteA4Click()
{
    const bool raw = !chkStampaEtichetteA4->isChecked();
    cbPrinter->setEnabled(raw);
    cbTemplate->setEnabled(raw);
    cbDebugPrint->setEnabled(raw);
}

// ---- tables ----------------------------------------------------------------

void TfrmConfig::OpenTables()
{
    m_context.openLookups();
}

void TfrmConfig::CloseTables()
{
    m_context.closeLookups();
}

db::DataSet *TfrmConfig::ActiveDataSet() const
{
    QWidget *page = pgcConfigurazione->currentWidget();
    if (page == tsAzienda)
        return tbConfig;
    if (page == tbsMarche)
        return tbMarche;
    if (page == tbsLarghezza)
        return tbLarghezze;
    if (page == tbsAltezze)
        return tbAltezze;
    if (page == tbsRaggio)
        return tbRaggio;
    if (page == tbsCategorie)
        return tbCategorie;
    if (page == tsUtenti)
        return tbUtenti;
    return nullptr;
}

db::DataSet *TfrmConfig::navigatorDataSet() const
{
    // The dataset of the focused data-aware control when it is on the tab
    // shown, else the tab's own dataset.
    QWidget *page = pgcConfigurazione->currentWidget();
    if (db::DataSet *ds = d->focusDataSet) {
        for (auto it = d->dataWidgets.cbegin(); it != d->dataWidgets.cend(); ++it)
            if (it.value() == ds && page->isAncestorOf(it.key()))
                return ds;
    }
    if (db::DataSet *ds = ActiveDataSet())
        return ds;
    // A tab without an active dataset may still hold data-aware controls (the counter).
    for (auto it = d->dataWidgets.cbegin(); it != d->dataWidgets.cend(); ++it)
        if (page->isAncestorOf(it.key()))
            return it.value();
    return nullptr;
}

void TfrmConfig::pgcConfigurazioneChange()
{
    d->focusDataSet = nullptr;
    db::DataSet *ds = ActiveDataSet();
    // Only while connected: reopening would otherwise try to connect on its own.
    if (ds && IsConnected()) {
        ds->close();
        ds->open();
    }
    DataSetInsert1Update();
}

void TfrmConfig::DataSetInsert1Execute()
{
    db::DataSet *ds = ActiveDataSet();
    if (!ds)
        return;
    ds->append();
    // The new row takes the focus in its first cell, so what is typed next
    // lands there and not in the connection fields.
    for (auto it = d->grids.cbegin(); it != d->grids.cend(); ++it) {
        ConfigGrid *grid = it.value();
        if (grid->dataSet() != ds || !grid->isVisible())
            continue;
        grid->setFocus(Qt::OtherFocusReason);
        const QModelIndex first = grid->model()->index(grid->model()->rowCount() - 1, 0);
        grid->setCurrentIndex(first);
        grid->scrollTo(first);
        return;
    }
}

void TfrmConfig::DataSetInsert1Update()
{
    if (!DataSetInsert1)
        return;
    DataSetInsert1->setEnabled(ActiveDataSet() != nullptr);
    db::DataSet *ds = navigatorDataSet();
    const bool active = ds && ds->isActive();
    const bool editing = active && ds->isEditing();
    const bool hasRow = active && ds->recNo() >= 0;
    const int row = active ? ds->recNo() : -1;
    // Moving while editing posts the edit first, as leaving a row does.
    DataSetFirst1->setEnabled(active && row > 0);
    DataSetPrior1->setEnabled(active && row > 0);
    const bool more = active && (row + 1 < ds->recordCount() || !ds->allFetched());
    DataSetNext1->setEnabled(active && more);
    DataSetLast1->setEnabled(active && more);
    DataSetEdit1->setEnabled(active && !editing && hasRow && !ds->isReadOnly());
    DataSetDelete1->setEnabled(active && hasRow && !ds->isReadOnly());
    DataSetRefresh1->setEnabled(active);
    Registra->setEnabled(editing);
    DataSetCancel1->setEnabled(editing);
    btnRegistra->setEnabled(editing);
    btnAnnulla->setEnabled(editing);
}

void TfrmConfig::gridCanSort(QTableView *view, int column)
{
    auto *grid = d->grids.value(view);
    if (!grid || !d->lookupTables.contains(grid))
        return; // the users table keeps its key order
    db::DataSet *ds = grid->dataSet();
    if (!ds->isActive() || column < 0 || column >= ds->fieldCount())
        return;
    QString order = u"ORDER BY "_s + ds->fieldName(column);
    QHeaderView *header = grid->horizontalHeader();
    // A new column sorts ascending first; the same column toggles.
    Qt::SortOrder direction = grid->property("sortColumn").isValid()
                                  ? static_cast<Qt::SortOrder>(grid->property("sortOrder").toInt())
                                  : Qt::AscendingOrder;
    const int sortColumn = grid->property("sortColumn").isValid() ? grid->property("sortColumn").toInt() : 0;
    if (column != sortColumn)
        direction = Qt::DescendingOrder;
    if (direction == Qt::DescendingOrder) {
        direction = Qt::AscendingOrder;
    } else {
        direction = Qt::DescendingOrder;
        order += u" DESC"_s;
    }
    grid->setProperty("sortColumn", column);
    grid->setProperty("sortOrder", static_cast<int>(direction));
    header->setSortIndicator(column, direction);
    QStringList lines = ds->sql().split(u'\n');
    if (lines.size() < 2)
        lines.append(order);
    else
        lines[1] = order;
    ds->close();
    ds->setSql(lines.join(u'\n'));
    ds->open();
}

// ---- company data ----------------------------------------------------------

void TfrmConfig::ShowLogo()
{
    edLogo->clear();
    // An empty panel says how to fill it.
    edLogo->setAlignment(Qt::AlignCenter);
    edLogo->setText(emptyLogoHint());
    try {
        if (!tbConfig->isActive() || tbConfig->recNo() < 0)
            return;
        const QByteArray bytes = tbConfig->fieldByName(u"LOGOAZIENDA"_s).asBytes();
        QPixmap picture;
        if (bytes.isEmpty() || !picture.loadFromData(bytes))
            return;
        if (picture.width() > edLogo->width() || picture.height() > edLogo->height())
            picture = picture.scaled(edLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        edLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        edLogo->setPixmap(picture);
    } catch (const std::exception &) {
        // No logo, or not a picture: the panel keeps its hint.
    }
}

void TfrmConfig::edLogoClick()
{
    const QString file = rovenzia::Dialogs::openFileName(this, u"Carica logo aziendale"_s, QString(),
                                                         u"Immagini in formato JPEG (*.jpg *.jpeg)"_s);
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw rovenzia::Error(u"Impossibile aprire il file %1"_s.arg(QFileInfo(file).fileName()));
    const QByteArray bytes = f.readAll();
    edLogo->clear();
    tbConfig->edit();
    db::Field logo = tbConfig->fieldByName(u"LOGOAZIENDA"_s);
    logo.clear();
    logo.setValue(bytes);
    tbConfig->post();
    ShowLogo();
}

// ---- login -----------------------------------------------------------------

// ---- SMS -------------------------------------------------------------------

QString TfrmConfig::testSmsNumber()
{
    return u"393400000000"_s;
}

void TfrmConfig::btnTestSMSClick()
{
    SaveSettings(); // the gateway reads its settings from the store
    TSkebbyGateway gateway;
    gateway.AddRecipient(testSmsNumber());
    gateway.SetMessageText(u"Invio sms di prova"_s);
    TSkebbyResponse response;
    gateway.SendTestSMS(response);
    if (response.status != u"success"_s)
        rovenzia::Dialogs::plain(u"Test servizio SMS KO:\n"_s + response.message, rovenzia::Dialogs::defaultCaption(),
                                 this);
    else
        rovenzia::Dialogs::plain(u"Test servizio SMS eseguito con successo!"_s, rovenzia::Dialogs::defaultCaption(),
                                 this);
}

void TfrmConfig::btnCreditoClick()
{
    SaveSettings();
    TSkebbyGateway gateway;
    TSkebbyResponse response;
    gateway.GetCredit(response);
    if (response.status != u"success"_s) {
        rovenzia::Dialogs::plain(u"Test servizio SMS KO:\n"_s + response.message, rovenzia::Dialogs::defaultCaption(),
                                 this);
        return;
    }
    rovenzia::Dialogs::plain(u"Credito rimanente: "_s + locale_it::fixed(response.credit_left, 2, u',') + u'\n'
                                 + u"SMS Basic residui: "_s + QString::number(response.basic_sms) + u'\n'
                                 + u"SMS Classic residui: "_s + QString::number(response.classic_sms),
                             rovenzia::Dialogs::defaultCaption(), this);
}

// ---- import, showing and closing -------------------------------------------

void TfrmConfig::btnImportClick()
{
    if (const auto &open = m_context.openers().legacyImport)
        open(this);
}

void TfrmConfig::btnEsciClick()
{
    // Pending edits of the window are posted first, the focused one first.
    if (Registra->isEnabled())
        Registra->trigger();
    for (db::DataSet *ds : std::as_const(d->ownDataSets))
        if (ds->isEditing())
            ds->post();
    // A damaged settings file would refuse every save and trap the window:
    // offer to replace it with what the window shows, keeping it as a backup.
    const rovenzia::SettingsStore store;
    if (store.isDamaged(defaultSettingsKey())) {
        const QString file = store.fileForKey(defaultSettingsKey());
        if (rovenzia::Dialogs::question(
                u"Il file delle impostazioni \"%1\" è danneggiato e non può essere aggiornato.\n"
                "Sostituirlo con i valori mostrati in questa finestra? Il file danneggiato viene conservato come copia."_s
                    .arg(file),
                rovenzia::Dialogs::defaultCaption(), QMessageBox::Warning, this)
            != QMessageBox::Yes)
            return;
        const QString backup = store.setAsideDamaged(defaultSettingsKey());
        SaveSettings();
        rovenzia::Dialogs::plain(u"Impostazioni salvate. Il file danneggiato è stato conservato in \"%1\"."_s.arg(
                                     backup),
                                 rovenzia::Dialogs::defaultCaption(), this);
    } else {
        SaveSettings();
    }
    done(QDialog::Accepted); // hidden, not destroyed
}

void TfrmConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (IsConnected() && !tbNumeratoreClienti->isEditing()) {
        tbNumeratoreClienti->close();
        tbNumeratoreClienti->open();
    }
}

void TfrmConfig::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: // "Annulla input" is the cancel button: it discards, it does not close
        if (DataSetCancel1->isEnabled())
            DataSetCancel1->trigger();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With an edit pending Enter posts it; otherwise it tests the connection.
        if (Registra->isEnabled())
            Registra->trigger();
        else
            btnConnect->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TfrmConfig::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edLogo && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        edLogoClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
