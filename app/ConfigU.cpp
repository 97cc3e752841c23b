/*
 * The configuration window: company data, the lookup tables, users and the customer counter, the
 * database connection, printing, work hours, and mail and SMS settings. The datasets belong to the
 * application context. The constructor takes them, binds edit boxes and grids to them, and sends
 * the record actions to whichever dataset the focused control or the shown tab names. FormCreate
 * then lists printers and templates, loads the settings and connects, and SaveSettings writes the
 * whole form back in one call. The connection outcome arrives through the context's signal, and
 * the destructor unhooks every dataset, because they outlive the window.
 */
#include "app/ConfigU.h"

#include "app/ConfigUi.h"
#include "core/AppContext.h"
#include "core/ConfigGrid.h"
#include "core/DamagedSettings.h"
#include "core/QVShlObj.h"
#include "core/cvUtils.h"
#include "database/DataSet.h"
#include "database/widgets/FieldBinder.h"
#include "messaging/SMS_Gateway_Skebby.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ConnectionStatus.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace {

QTime timeFromSetting(const QString &text, const QString &fallback)
{
    for (const QString &format : {u"HH.mm"_s, u"H.mm"_s, u"HH:mm"_s, u"H:mm"_s}) {
        const QTime t = QTime::fromString(text.trimmed(), format);
        if (t.isValid())
            return t;
    }
    // Text that fits none of the four formats, empty text included, takes the fallback, read in
    // the window's own time format.
    return QTime::fromString(fallback, TfrmConfig::Ui::timeFormat());
}

} // namespace

struct TfrmConfig::Private
{
    // Replaced by setProgramFolder; LoadSettings hands it to the context when the connection
    // settings are read.
    QString programFolder = QCoreApplication::applicationDirPath();
    db::FieldBinder *configBinder = nullptr;
    db::FieldBinder *counterBinder = nullptr;
    QHash<QWidget *, db::DataSet *> dataWidgets; // data-aware controls and their datasets
    QPointer<db::DataSet> focusDataSet;          // the dataset of the last focused data-aware control
    QList<ConfigGrid *> grids;
    QHash<ConfigGrid *, QString> lookupTables; // grids whose header click reorders the query
    QList<db::DataSet *> ownDataSets;          // the context's datasets this window shows
};

// ---------------------------------------------------------------------------

TfrmConfig::TfrmConfig(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , ui(std::make_unique<Ui>())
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

    tbConfig = context.company();
    tbMarche = context.brands();
    tbLarghezze = context.widths();
    tbAltezze = context.aspectRatios();
    tbRaggio = context.rims();
    tbCategorie = context.categories();
    tbNumeratoreClienti = context.customerCounter();
    tbNumeratoreClientiPrev = context.previousCustomerCounter();
    tbUtenti = context.users();
    tbTipiGomme = context.tyreTypes();
    d->ownDataSets = context.lookups();

    guardDeletes();
    // Each move in the company table redraws the logo from the new row.
    connect(tbConfig, &db::DataSet::currentRowChanged, this, rovenzia::guardedSlot(this, &TfrmConfig::ShowLogo));
    // A saved company row applies its login setting to the context at once.
    connect(tbConfig, &db::DataSet::posted, this, rovenzia::guardedSlot([this] { m_context.applyLoginSetting(); }));
    // A connect shows the success text, and a disconnect passes no message; error texts come from
    // ConnectDatabase.
    connect(&context, &rovenzia::AppContext::connectionChanged, this, [this](bool connected) {
        if (connected)
            showConnectionState(true, u"Connessione al database riuscita!"_s);
        else
            showConnectionState(false, QString());
    });

    // The grids get their datasets here; the last argument tells the form whether an import opener
    // exists.
    ui->build(this, {tbMarche, tbLarghezze, tbAltezze, tbRaggio, tbCategorie, tbUtenti},
              static_cast<bool>(context.openers().legacyImport));
    bindFields();
    wireGrids();
    wireNavigator();
    wireButtons();
    followFocusAndState();

    // The users tab is shown first; a successful ConnectDatabase later switches to the company
    // tab.
    ui->pgcConfigurazione->setCurrentWidget(ui->tsUtenti);
    DataSetInsert1Update();

    // Wide enough for every tab caption to show without scroll arrows.
    const QMargins margins = layout()->contentsMargins();
    // Example: a tab bar wanting 900 with margins of 9 on each side gives 926, wider than 869, so
    // the window grows to 926 by 597.
    const int tabsWidth = ui->pgcConfigurazione->tabBar()->sizeHint().width() + margins.left() + margins.right() + 8;
    resize(std::max(869, tabsWidth), 597);
}

// Deletes ask first (the company row and the tyre types excepted); posts and
// deletes are committed by the dataset layer as they succeed. A cancelled
// edit only discards that edit: the shared transaction is left alone, so no
// other window's work is ever rolled back.
void TfrmConfig::guardDeletes()
{
    for (db::DataSet *ds : {tbMarche, tbLarghezze, tbAltezze, tbRaggio, tbCategorie, tbNumeratoreClienti,
                            tbNumeratoreClientiPrev, tbUtenti})
        ds->setBeforeDelete([this](db::DataSet &) {
            const auto
                answer = rovenzia::Dialogs::questionYesNoCancel(u"Attenzione: confermi cancellazione del record?"_s,
                                                                rovenzia::Dialogs::defaultCaption(),
                                                                QMessageBox::Warning, this);
            // No and Cancel both refuse the delete; only Yes lets it go ahead.
            return answer == QMessageBox::Yes;
        });
}

// The company page's boxes and the counter edit the fields they show.
void TfrmConfig::bindFields()
{
    d->configBinder = new db::FieldBinder(tbConfig, this);
    const std::pair<QLineEdit *, QString> companyFields[] =
        {{ui->edRagSoc, u"RAGSOC"_s}, {ui->edIndirizzo, u"INDIRIZZO"_s}, {ui->edLocalita, u"LOCALITA"_s},
         {ui->edCap, u"CAP"_s},       {ui->edProv, u"PROV"_s},           {ui->edTelefono, u"TELEFONO"_s},
         {ui->edFax, u"FAX"_s},       {ui->edEmail, u"EMAIL"_s},         {ui->edSitoWeb, u"SITOWEB"_s}};
    for (const auto &[edit, field] : companyFields) {
        d->configBinder->bind(edit, field);
        // Registering each box means that focus on it points the record actions at tbConfig.
        d->dataWidgets.insert(edit, tbConfig);
    }
    // The check box is bound with the texts 1 and 0 for its two states.
    d->configBinder->bind(ui->cbUseLogin, u"USELOGIN"_s, u"1"_s, u"0"_s);
    d->dataWidgets.insert(ui->cbUseLogin, tbConfig);
    // Clicks on the logo panel reach eventFilter, which opens the file chooser.
    ui->edLogo->installEventFilter(this);

    // The counter has its own binder over tbNumeratoreClienti, and focus on its edit points the
    // record actions at that dataset.
    d->counterBinder = new db::FieldBinder(tbNumeratoreClienti, this);
    d->counterBinder->bind(ui->edUltimoNumero, u"ULTIMO_NUMERO"_s);
    d->dataWidgets.insert(ui->edUltimoNumero, tbNumeratoreClienti);
}

void TfrmConfig::wireGrids()
{
    const std::pair<ConfigGrid *, QString> grids[] = {{ui->gridMarche, u"MARCHE"_s},
                                                      {ui->gridLarghezze, u"LARGHEZZA"_s},
                                                      {ui->gridAltezze, u"ALTEZZA"_s},
                                                      {ui->gridRaggio, u"RAGGIO"_s},
                                                      {ui->gridCategoria, u"CATEGORIA"_s},
                                                      {ui->DBAdvGrid1, QString()}};
    for (const auto &[grid, table] : grids) {
        d->grids.append(grid);
        // Each grid is registered with its own dataset, so focusing a grid aims the record actions
        // at that dataset.
        d->dataWidgets.insert(grid, grid->dataSet());
        // DBAdvGrid1 has no table name, so its header clicks reach gridCanSort but change nothing.
        if (!table.isEmpty())
            d->lookupTables.insert(grid, table);
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, grid](int section) { rovenzia::runGuarded([&] { gridCanSort(grid, section); }); });
    }
}

void TfrmConfig::wireButtons()
{
    connect(ui->chkStampaEtichetteA4, &QCheckBox::toggled, this, &TfrmConfig::chkStampaEtichetteA4Click);
    rovenzia::connectGuarded(ui->btnTestSMS, this, &TfrmConfig::btnTestSMSClick);
    rovenzia::connectGuarded(ui->btnCredito, this, &TfrmConfig::btnCreditoClick);
    rovenzia::connectGuarded(ui->btnEsci, this, &TfrmConfig::btnEsciClick);
    // These buttons trigger the same actions as Enter and Escape; DataSetInsert1Update sets their
    // enabled state next to those actions.
    connect(ui->btnRegistra, &QPushButton::clicked, ui->Registra, &QAction::trigger);
    connect(ui->btnAnnulla, &QPushButton::clicked, ui->DataSetCancel1, &QAction::trigger);
    rovenzia::connectGuarded(ui->btnConnect, this, &TfrmConfig::btnConnectClick);
    rovenzia::connectGuarded(ui->btnImport, this, &TfrmConfig::btnImportClick);
    connect(ui->pgcConfigurazione, &QTabWidget::currentChanged, this,
            [this] { rovenzia::runGuarded([this] { pgcConfigurazioneChange(); }); });
}

// Nothing leaves a slot: a refused post or delete is shown by the one error
// handler and the dataset stays as it was.
void TfrmConfig::wireNavigator()
{
    // step is a plain function pointer, and the captureless lambdas below convert to it. Each move
    // acts on navigatorDataSet as it is at the time of the click, and does nothing when that is
    // null.
    auto navigate = [this](QAction *action, void (*step)(db::DataSet &)) {
        connect(action, &QAction::triggered, this, [this, step] {
            rovenzia::runGuarded([&] {
                if (auto *ds = navigatorDataSet())
                    step(*ds);
            });
        });
    };
    navigate(ui->DataSetFirst1, [](db::DataSet &ds) { ds.first(); });
    navigate(ui->DataSetPrior1, [](db::DataSet &ds) { ds.prior(); });
    navigate(ui->DataSetNext1, [](db::DataSet &ds) { ds.next(); });
    navigate(ui->DataSetLast1, [](db::DataSet &ds) { ds.last(); });
    // Insert goes by ActiveDataSet and also moves focus to the new row, so it has a handler of its
    // own.
    connect(ui->DataSetInsert1, &QAction::triggered, this,
            [this] { rovenzia::runGuarded([this] { DataSetInsert1Execute(); }); });
    navigate(ui->DataSetEdit1, [](db::DataSet &ds) { ds.edit(); });
    navigate(ui->DataSetDelete1, [](db::DataSet &ds) { ds.deleteRecord(); });
    navigate(ui->DataSetRefresh1, [](db::DataSet &ds) { RefreshDataSet(ds); });
    navigate(ui->Registra, [](db::DataSet &ds) { ds.post(); });
    navigate(ui->DataSetCancel1, [](db::DataSet &ds) { ds.cancel(); });
}

// The record actions follow the focused data-aware control and its dataset's state.
void TfrmConfig::followFocusAndState()
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Walks up from the newly focused widget to the window, and the first registered control
        // wins. Focus on an unregistered control leaves the last dataset in place.
        for (QWidget *w = now; w && w != this; w = w->parentWidget())
            if (d->dataWidgets.contains(w)) {
                d->focusDataSet = d->dataWidgets.value(w);
                DataSetInsert1Update();
                return;
            }
    });
    // Only the datasets in this list update the actions as their state, current row or rows
    // change; any other dataset updates them only through a focus or tab change.
    for (db::DataSet *ds : std::as_const(d->ownDataSets)) {
        connect(ds, &db::DataSet::stateChanged, this, &TfrmConfig::DataSetInsert1Update);
        connect(ds, &db::DataSet::currentRowChanged, this, &TfrmConfig::DataSetInsert1Update);
        connect(ds, &db::DataSet::rowsAppended, this, &TfrmConfig::DataSetInsert1Update);
    }
}

TfrmConfig::~TfrmConfig()
{
    // The focus lambda captures this and qApp outlives the window, so that connection is cut
    // first.
    disconnect(qApp, nullptr, this, nullptr);
    // The pages go before the window does: their removal calls nothing here.
    disconnect(ui->pgcConfigurazione, nullptr, this, nullptr);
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

    // The printer list is filled before LoadSettings, so the stored printer can be matched against
    // it.
    ui->cbPrinter->clear();
    ui->cbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // An empty list says why it is empty.
    ui->cbPrinter->setPlaceholderText(ui->cbPrinter->count() == 0 ? u"Nessuna stampante installata"_s : QString());

    QStringList templates;
    // Templates are the files in TemplatesFolder() matching etichettaStock_*.txt, with the
    // attribute flags given.
    ListFiles(templates, TemplatesFolder() + u"etichettaStock_*.txt"_s, faReadOnly | faArchive);
    ui->cbTemplate->addItems(templates);

    LoadSettings();
    // Settings come first, because connecting uses the parameters LoadSettings had the context
    // load.
    ConnectDatabase();
}

void TfrmConfig::LoadSettings()
{
    namespace settings = rovenzia::settings;
    // One reading of the file for the whole window.
    const settings::Snapshot stored;
    // The context takes its connection parameters from the program folder and the snapshot; the
    // four edits then show them.
    m_context.loadConnectionSettings(d->programFolder, stored);
    const rovenzia::ConnectionParameters connection = m_context.connectionParameters();
    ui->edCatalog->setText(connection.databaseName);
    ui->edUsername->setText(connection.user);
    ui->edPassword->setText(connection.password);
    ui->edDatasource->setText(connection.host);

    auto read = [&stored](const settings::Key &key) { return stored.read(key); };
    const QString printer = read(settings::Printer);
    // The stored printer is matched ignoring case. A name that is no longer installed leaves no
    // printer selected (index -1), and SaveSettings then writes an empty name.
    int printerIndex = -1;
    for (int i = 0; i < ui->cbPrinter->count(); ++i)
        if (ui->cbPrinter->itemText(i).compare(printer, Qt::CaseInsensitive) == 0) {
            printerIndex = i;
            break;
        }
    ui->cbPrinter->setCurrentIndex(printerIndex);

    ui->chkStampaEtichetteA4->setChecked(read(settings::LabelsOnA4) == u"1"_s);
    // Called directly because setChecked emits toggled only when the state changes; without this
    // call, an unchanged box would leave the printer fields as they were.
    chkStampaEtichetteA4Click();
    ui->cbDebugPrint->setChecked(read(settings::DebugPrint) == u"1"_s);
    ui->cbTemplate->setEditText(read(settings::LabelTemplate));

    for (const auto &[box, key] : ui->workDays())
        box->setChecked(read(*key) == u"1"_s);
    ui->teStart->setTime(timeFromSetting(read(settings::WorkTimeStart), u"08.00"_s));
    ui->teEnd->setTime(timeFromSetting(read(settings::WorkTimeEnd), u"19.00"_s));

    for (const auto &[box, key] : ui->mailAndSMSBoxes())
        box->setText(read(*key));
    // The sender fields come before the kind: a kind that is not a number
    // raises its conversion error here, after every other field is filled,
    // and the window's creation stops before connecting.
    ui->teNumeroMittenteSMS->setText(read(settings::SMSSenderNumber));
    ui->teNomeMittenteSMS->setText(read(settings::SMSSenderName));
    int kind = locale_it::integerFromText(read(settings::SMSKind));
    // As a radio group does: below the first means none, past the last the last.
    kind = std::min(kind, static_cast<int>(ui->smsKindButtons->buttons().size()) - 1);
    if (kind < 0) {
        // An exclusive group keeps its checked button from being unchecked, so exclusivity is
        // lifted while every button is cleared.
        ui->smsKindButtons->setExclusive(false);
        for (QAbstractButton *b : ui->smsKindButtons->buttons())
            b->setChecked(false);
        ui->smsKindButtons->setExclusive(true);
    } else {
        // button(kind) looks the button up by its id in the group.
        ui->smsKindButtons->button(kind)->setChecked(true);
    }
}

void TfrmConfig::SaveSettings()
{
    namespace settings = rovenzia::settings;
    // Gathered and written in one pass.
    QList<std::pair<settings::Key, QString>> values;
    auto write = [&values](const settings::Key &key, const QString &value) { values.append({key, value}); };
    write(settings::Host, ui->edDatasource->text());
    write(settings::DatabaseName, ui->edCatalog->text());
    write(settings::Username, ui->edUsername->text());
    write(settings::Password, ui->edPassword->text());
    // With no printer selected, an empty name is saved rather than the combo's text.
    write(settings::Printer, ui->cbPrinter->currentIndex() >= 0 ? ui->cbPrinter->currentText() : QString());
    auto flag = [](const QCheckBox *box) { return box->isChecked() ? u"1"_s : u"0"_s; };
    write(settings::LabelsOnA4, flag(ui->chkStampaEtichetteA4));
    write(settings::DebugPrint, flag(ui->cbDebugPrint));
    write(settings::LabelTemplate, ui->cbTemplate->currentText());
    for (const auto &[box, key] : ui->workDays())
        write(*key, flag(box));
    write(settings::WorkTimeStart, ui->teStart->time().toString(Ui::timeFormat()));
    write(settings::WorkTimeEnd, ui->teEnd->time().toString(Ui::timeFormat()));
    for (const auto &[box, key] : ui->mailAndSMSBoxes())
        write(*key, box->text());
    // checkedId is -1 when no button is checked, and LoadSettings reads -1 back as none checked.
    write(settings::SMSKind, QString::number(ui->smsKindButtons->checkedId()));
    write(settings::SMSSenderNumber, ui->teNumeroMittenteSMS->text());
    write(settings::SMSSenderName, ui->teNomeMittenteSMS->text());
    // Every value goes to the context in one list, in the order written here.
    m_context.setSettings(values);
}

// ---- connection ------------------------------------------------------------

void TfrmConfig::ConnectDatabase()
{
    try {
        // Old errors and details are cleared first, so a successful connect leaves none behind.
        ui->edErrors->clear();
        m_connectionDetails.clear();
        m_context.connectDatabase(); // the context's signal shows the outcome
        ui->pgcConfigurazione->setCurrentWidget(ui->tsAzienda);
    } catch (const rovenzia::Error &e) {
        m_connectionDetails = e.details();
        showConnectionState(false, e.message());
    }
    // Runs after success and failure alike, since the tab and the datasets' state may have
    // changed.
    DataSetInsert1Update();
}

void TfrmConfig::showConnectionState(bool connected, const QString &message)
{
    rovenzia::showConnectionStatus(ui->lblConnDB, ui->edErrors, connected, message);
    // The import button shows only while connected.
    ui->btnImport->setVisible(connected);
}

bool TfrmConfig::IsConnected() const
{
    return m_context.isConnected();
}

QString TfrmConfig::connectionError() const
{
    return ui->edErrors->text();
}

void TfrmConfig::btnConnectClick()
{
    m_context.setConnectionParameters(
        {ui->edDatasource->text(), ui->edCatalog->text(), ui->edUsername->text(), ui->edPassword->text()});
    ConnectDatabase();
    // Saved even when connecting failed, since ConnectDatabase catches its error; LoadSettings
    // then refills the form from what was just written.
    SaveSettings();
    LoadSettings();
}

void TfrmConfig::chkStampaEtichetteA4Click()
{
    // Printing labels on A4 disables the printer, template and debug choices; they are enabled
    // only while A4 is off.
    const bool raw = !ui->chkStampaEtichetteA4->isChecked();
    ui->cbPrinter->setEnabled(raw);
    ui->cbTemplate->setEnabled(raw);
    ui->cbDebugPrint->setEnabled(raw);
}

// ---- tables ----------------------------------------------------------------

db::DataSet *TfrmConfig::ActiveDataSet() const
{
    QWidget *page = ui->pgcConfigurazione->currentWidget();
    if (page == ui->tsAzienda)
        return tbConfig;
    if (page == ui->tbsMarche)
        return tbMarche;
    if (page == ui->tbsLarghezza)
        return tbLarghezze;
    if (page == ui->tbsAltezze)
        return tbAltezze;
    if (page == ui->tbsRaggio)
        return tbRaggio;
    if (page == ui->tbsCategorie)
        return tbCategorie;
    if (page == ui->tsUtenti)
        return tbUtenti;
    // Any other page gives null, which disables Insert.
    return nullptr;
}

db::DataSet *TfrmConfig::navigatorDataSet() const
{
    // The dataset of the focused data-aware control when it is on the tab
    // shown, else the tab's own dataset.
    QWidget *page = ui->pgcConfigurazione->currentWidget();
    // focusDataSet is a QPointer, so a destroyed dataset reads as null here.
    if (db::DataSet *ds = d->focusDataSet) {
        // The focused dataset counts only if one of its controls lies on the shown tab; focus left
        // behind on another tab falls back to the tab's own dataset.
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
    // A new tab forgets the last focused dataset, so the record actions follow the new tab until a
    // control there takes focus.
    d->focusDataSet = nullptr;
    db::DataSet *ds = ActiveDataSet();
    // Only while connected: reopening would otherwise try to connect on its own.
    if (ds && IsConnected()) {
        // Closing and opening reads the tab's table again, so changes made elsewhere show up.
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
    for (ConfigGrid *grid : std::as_const(d->grids)) {
        // Only a visible grid over the same dataset takes the focus; with none, the row is still
        // appended and focus stays where it was.
        if (grid->dataSet() != ds || !grid->isVisible())
            continue;
        grid->setFocus(Qt::OtherFocusReason);
        // The appended row is taken to be the last row of the grid's model.
        const QModelIndex first = grid->model()->index(grid->model()->rowCount() - 1, 0);
        grid->setCurrentIndex(first);
        grid->scrollTo(first);
        return;
    }
}

void TfrmConfig::DataSetInsert1Update()
{
    if (!ui->DataSetInsert1)
        return;
    ui->DataSetInsert1->setEnabled(ActiveDataSet() != nullptr);
    // Example: with recNo 2 and 3 records all fetched, First and Prior are enabled but Next and
    // Last are not; while records remain to fetch, Next and Last stay enabled.
    db::DataSet *ds = navigatorDataSet();
    // With no dataset, or a closed one, every record action except Insert is off.
    const bool active = ds && ds->isActive();
    const bool editing = active && ds->isEditing();
    const bool hasRow = active && ds->recNo() >= 0;
    const int row = active ? ds->recNo() : -1;
    // Moving while editing posts the edit first, as leaving a row does.
    ui->DataSetFirst1->setEnabled(active && row > 0);
    ui->DataSetPrior1->setEnabled(active && row > 0);
    const bool more = active && (row + 1 < ds->recordCount() || !ds->allFetched());
    ui->DataSetNext1->setEnabled(active && more);
    ui->DataSetLast1->setEnabled(active && more);
    // Edit needs a current row and a writable dataset, and is off while an edit is already open.
    ui->DataSetEdit1->setEnabled(active && !editing && hasRow && !ds->isReadOnly());
    ui->DataSetDelete1->setEnabled(active && hasRow && !ds->isReadOnly());
    ui->DataSetRefresh1->setEnabled(active);
    // Save and cancel, both as actions and as buttons, are on only during an edit.
    ui->Registra->setEnabled(editing);
    ui->DataSetCancel1->setEnabled(editing);
    ui->btnRegistra->setEnabled(editing);
    ui->btnAnnulla->setEnabled(editing);
}

void TfrmConfig::gridCanSort(ConfigGrid *grid, int column)
{
    if (!d->lookupTables.contains(grid))
        return; // the users table keeps its key order
    db::DataSet *ds = grid->dataSet();
    // A closed dataset, or a column outside its fields, changes nothing.
    if (!ds->isActive() || column < 0 || column >= ds->fieldCount())
        return;
    QString order = u"ORDER BY "_s + ds->fieldName(column);
    QHeaderView *header = grid->horizontalHeader();
    // A new column sorts ascending first; the same column toggles.
    Qt::SortOrder direction = grid->property("sortColumn").isValid()
                                  ? static_cast<Qt::SortOrder>(grid->property("sortOrder").toInt())
                                  : Qt::AscendingOrder;
    // A grid with no stored column compares the click against column 0.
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
    // The stored order is the one the grid now shows, and the next click on the same column flips
    // it. Trace: a first click on column 2 reaches the check with Descending, so it sorts
    // ascending with no DESC; a second click on column 2 sorts descending.
    grid->setProperty("sortOrder", static_cast<int>(direction));
    header->setSortIndicator(column, direction);
    // The ORDER BY goes on the second line of the SQL: a one-line query gets it appended as a new
    // line, and a longer query has its second line replaced, so any later lines stay.
    QStringList lines = ds->sql().split(u'\n');
    if (lines.size() < 2)
        lines.append(order);
    else
        lines[1] = order;
    // The new text is set while the dataset is closed and takes effect when it is reopened.
    ds->close();
    ds->setSql(lines.join(u'\n'));
    ds->open();
}

// ---- company data ----------------------------------------------------------

void TfrmConfig::ShowLogo()
{
    ui->edLogo->clear();
    // An empty panel says how to fill it.
    ui->edLogo->setAlignment(Qt::AlignCenter);
    ui->edLogo->setText(Ui::emptyLogoHint());
    try {
        // These returns, like the one below, leave the hint in place.
        if (!tbConfig->isActive() || tbConfig->recNo() < 0)
            return;
        const QByteArray bytes = tbConfig->fieldByName(u"LOGOAZIENDA"_s).asBytes();
        QPixmap picture;
        if (bytes.isEmpty() || !picture.loadFromData(bytes))
            return;
        // Only a picture larger than the panel is scaled, down and keeping its proportions: 800 by
        // 400 in a 200 by 150 panel becomes 200 by 100.
        if (picture.width() > ui->edLogo->width() || picture.height() > ui->edLogo->height())
            picture = picture.scaled(ui->edLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        ui->edLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        ui->edLogo->setPixmap(picture);
    } catch (const std::exception &) {
        // No logo, or not a picture: the panel keeps its hint.
    }
}

void TfrmConfig::edLogoClick()
{
    const QString file = rovenzia::Dialogs::openFileName(this, u"Carica logo aziendale"_s, QString(),
                                                         u"Immagini in formato JPEG (*.jpg *.jpeg)"_s);
    // An empty name, as from cancelling the chooser, changes nothing.
    if (file.isEmpty())
        return;
    QFile f(file);
    // A file that cannot be read raises an error that names only the file.
    if (!f.open(QIODevice::ReadOnly))
        throw rovenzia::Error(u"Impossibile aprire il file %1"_s.arg(QFileInfo(file).fileName()));
    const QByteArray bytes = f.readAll();
    ui->edLogo->clear();
    // The whole file is stored in LOGOAZIENDA and posted at once. ShowLogo then reads it back from
    // the field, so a file that is not a picture leaves the hint showing.
    tbConfig->edit();
    db::Field logo = tbConfig->fieldByName(u"LOGOAZIENDA"_s);
    logo.clear();
    logo.setValue(bytes);
    tbConfig->post();
    ShowLogo();
}

// ---- SMS -------------------------------------------------------------------

QString TfrmConfig::testSMSNumber()
{
    return u"393400000000"_s;
}

void TfrmConfig::btnTestSMSClick()
{
    SaveSettings(); // the gateway reads its settings from the store
    TSkebbyGateway gateway;
    gateway.AddRecipient(testSMSNumber());
    gateway.SetMessageText(u"Invio sms di prova"_s);
    TSkebbyResponse response;
    gateway.SendTestSMS(response);
    // Any status other than exactly "success" counts as a failure and shows the gateway's message.
    if (response.status != u"success"_s)
        rovenzia::Dialogs::plain(u"Test servizio SMS KO:\n"_s + response.message, rovenzia::Dialogs::defaultCaption(),
                                 this);
    else
        rovenzia::Dialogs::plain(u"Test servizio SMS eseguito con successo!"_s, rovenzia::Dialogs::defaultCaption(),
                                 this);
}

void TfrmConfig::btnCreditoClick()
{
    // Saved first, as in btnTestSMSClick, so the gateway uses what the form shows.
    SaveSettings();
    TSkebbyGateway gateway;
    TSkebbyResponse response;
    gateway.GetCredit(response);
    if (response.status != u"success"_s) {
        rovenzia::Dialogs::plain(u"Test servizio SMS KO:\n"_s + response.message, rovenzia::Dialogs::defaultCaption(),
                                 this);
        return;
    }
    // credit_left is shown with two decimals and a comma: 12.5 shows as 12,50.
    rovenzia::Dialogs::plain(u"Credito rimanente: "_s + locale_it::fixed(response.credit_left, 2, u',') + u'\n'
                                 + u"SMS Basic residui: "_s + QString::number(response.basic_sms) + u'\n'
                                 + u"SMS Classic residui: "_s + QString::number(response.classic_sms),
                             rovenzia::Dialogs::defaultCaption(), this);
}

// ---- import, showing and closing -------------------------------------------

void TfrmConfig::btnImportClick()
{
    // With no import opener, nothing opens.
    if (const auto &open = m_context.openers().legacyImport)
        open(this);
}

void TfrmConfig::btnEsciClick()
{
    // Pending edits of the window are posted first, the focused one first.
    if (ui->Registra->isEnabled())
        ui->Registra->trigger();
    // Any other dataset in the list that is still in an edit is posted as well, whether or not it
    // is on the shown tab.
    for (db::DataSet *ds : std::as_const(d->ownDataSets))
        if (ds->isEditing())
            ds->post();
    // A damaged settings file would refuse every save and trap the window:
    // offer to replace it with what the window shows, keeping it as a backup.
    QString backup;
    // Refusing keeps the window open, and nothing is saved.
    if (!rovenzia::mayReplaceDamagedSettings(defaultSettingsKey(), this, &backup))
        return;
    SaveSettings();
    rovenzia::toldBackup(backup, this);
    done(QDialog::Accepted); // hidden, not destroyed
}

void TfrmConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show reads the counter again unless its edit is open, because closing the dataset would
    // lose that edit.
    if (IsConnected() && !tbNumeratoreClienti->isEditing()) {
        tbNumeratoreClienti->close();
        tbNumeratoreClienti->open();
    }
}

void TfrmConfig::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: // "Annulla input" is the cancel button: it discards, it does not close
        if (ui->DataSetCancel1->isEnabled())
            ui->DataSetCancel1->trigger();
        // Accepted here so the dialog's own Escape handling, which would reject and close it,
        // never runs.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With an edit pending Enter posts it; otherwise it tests the connection.
        if (ui->Registra->isEnabled())
            ui->Registra->trigger();
        else
            ui->btnConnect->click();
        // Accepted so Enter never presses a default button of the dialog.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TfrmConfig::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edLogo && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Only a left-button release on the logo opens the chooser, and the event stops there.
        edLogoClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_ConfigU.cpp"
