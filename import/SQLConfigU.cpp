/*
 * Connects to the earlier product's database, shows each source table under its own tab in a
 * read-only grid, and copies one table or the archive tables into the application database.
 * Editing a connection field rebuilds two strings: the real one, which ConnectSource opens, and a
 * masked one for display. ConnectSource reopens m_source, checks every source table and shows the
 * current tab's rows in m_model. The grid lets go of m_model before the source closes and while an
 * import runs. importTables drives a LegacyImport run; m_importing, m_cancelRequested and
 * m_closeRequested let Cancel and closing the window stop the run between progress reports.
 */
#include "import/SQLConfigU.h"

#include "import/SQLConfigUi.h"

#include "core/AppContext.h"
#include "core/cvUtils.h"
#include "database/widgets/GridColumns.h"
#include "import/ImportQuery.h"
#include "import/LegacyImport.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ConnectionStatus.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"
#include "platform/widgets/WaitCursor.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

// Reads from the legacy store, not the application's own settings, and falls back to the key's
// default.
QString ReadLegacySetting(const rovenzia::settings::Key &key)
{
    return ReadSetting(key.name, key.defaultValue, rovenzia::settings::legacy::StoreKey);
}

// The window is built and wired, then FormCreate tries a first connection, so it opens either
// connected or showing why it is not.
TfrmSQLConfig::TfrmSQLConfig(rovenzia::AppContext &context, QWidget *parent, int loginTimeout)
    : QDialog(parent)
    , m_context(context)
    , ui(std::make_unique<Ui>())
    , m_source(loginTimeout)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmSQLConfig"_s);
    setWindowTitle(u"Acquisizione dati da database SQL"_s);
    resize(900, 640);

    ui->build(this);

    rovenzia::connectGuarded(ui->btnConnect, this, &TfrmSQLConfig::btnConnectClick);
    rovenzia::connectGuarded(ui->btImportTabella, this, &TfrmSQLConfig::btImportTabellaClick);
    rovenzia::connectGuarded(ui->btImportAll, this, &TfrmSQLConfig::btImportAllClick);
    rovenzia::connectGuarded(ui->btSalva, this, &TfrmSQLConfig::btSalvaClick);
    rovenzia::connectGuarded(ui->btnEsci, this, &TfrmSQLConfig::btnEsciClick);
    // Cancel only raises a flag; the progress callback reads it after processEvents and returns
    // false to stop the run.
    connect(ui->cancelImport, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    // Every edit rebuilds the connection string at once, but the source is only reopened by the
    // connect button.
    for (QLineEdit *e : {ui->edDatasource, ui->edUsername, ui->edPassword, ui->edCatalog})
        connect(e, &QLineEdit::textChanged, this, &TfrmSQLConfig::edConnParamChange);
    connect(ui->cbProvider, &QComboBox::currentIndexChanged, this, &TfrmSQLConfig::edConnParamChange);
    connect(ui->tcTabelle, &QTabBar::currentChanged, this,
            [this] { rovenzia::runGuarded([this] { tcTabelleChange(); }); });

    FormCreate();
    // Wide enough for every table's tab without scroll arrows.
    const QMargins margins = layout()->contentsMargins();
    // The window only grows: with a tab bar hint of 1000 and margins of 9 on each side it becomes
    // 1018 wide, and a narrower hint leaves it at 900.
    resize(std::max(width(), ui->tcTabelle->sizeHint().width() + margins.left() + margins.right()), height());
}

TfrmSQLConfig::~TfrmSQLConfig()
{
    // The grid's query belongs to the source connection: it goes first.
    ui->dgTabella->setModel(nullptr);
    m_model.reset();
}

void TfrmSQLConfig::FormCreate()
{
    {
        // The blocker keeps addTab and setCurrentIndex from reloading the grid before any
        // connection exists.
        const QSignalBlocker block(ui->tcTabelle);
        for (const legacy::SourceTable &table : legacy::sourceTables())
            ui->tcTabelle->addTab(table.caption);
        ui->tcTabelle->setCurrentIndex(0);
    }
    {
        const QSignalBlocker block(ui->cbProvider);
        ui->cbProvider->addItems(legacy::installedDrivers());
        // With no drivers installed the index is -1 and the provider text is empty.
        ui->cbProvider->setCurrentIndex(ui->cbProvider->count() > 0 ? 0 : -1);
    }
    LoadLegacySettings();
    ConnectSource();
}

void TfrmSQLConfig::LoadLegacySettings()
{
    // Blocked so the four setText calls don't rebuild the string four times; the single call at
    // the end does it once.
    const QSignalBlocker b1(ui->edDatasource), b2(ui->edUsername), b3(ui->edPassword), b4(ui->edCatalog);
    namespace legacy = rovenzia::settings::legacy;
    ui->edDatasource->setText(ReadLegacySetting(legacy::Server));
    ui->edUsername->setText(ReadLegacySetting(legacy::User));
    ui->edPassword->setText(ReadLegacySetting(legacy::Password));
    ui->edCatalog->setText(ReadLegacySetting(legacy::Catalog));
    UpdateConnectionString();
}

QString TfrmSQLConfig::BuildConnectionString(bool masked) const
{
    const legacy::ConnectionSettings settings{ui->cbProvider->currentText(), ui->edDatasource->text(),
                                              ui->edUsername->text(), ui->edPassword->text(), ui->edCatalog->text()};
    // The masked form is only for display; the password reaches the driver through
    // m_connectionString.
    return legacy::connectionString(settings, masked ? legacy::Password::Masked : legacy::Password::Real);
}

void TfrmSQLConfig::UpdateConnectionString()
{
    m_connectionString = BuildConnectionString(false);
    ui->edConnString->setPlainText(BuildConnectionString(true));
}

void TfrmSQLConfig::edConnParamChange()
{
    UpdateConnectionString();
}

void TfrmSQLConfig::showConnectionState(bool connected, const QString &message)
{
    rovenzia::showConnectionStatus(ui->lblConnDB, ui->edErrors, connected, message);
    // Import is possible only while connected; importTables also checks this itself.
    ui->btImportTabella->setEnabled(connected);
    ui->btImportAll->setEnabled(connected);
}

void TfrmSQLConfig::ConnectSource()
{
    const rovenzia::WaitCursor hourglass;
    // Deactivating first drops the grid's model, which reads through this connection, before the
    // connection closes.
    if (m_source.isOpen()) {
        SetSourceTablesActive(false);
        m_source.close();
    }
    ui->edErrors->clear();
    try {
        // These are the same fields m_connectionString was built from. Server, user and password
        // are required, but the catalog may be left empty.
        const legacy::ConnectionSettings settings{ui->cbProvider->currentText(), ui->edDatasource->text(),
                                                  ui->edUsername->text(), ui->edPassword->text(),
                                                  ui->edCatalog->text()};
        // An empty field would reach the driver as an empty connection
        // string, which it reads as a data source name of its own.
        for (const auto &[value, name] :
             {std::pair{&settings.server, u"Server"_s}, std::pair{&settings.user, u"Utente"_s},
              std::pair{&settings.password, u"Password"_s}})
            if (value->isEmpty())
                throw rovenzia::Error(u"Il campo %1 è obbligatorio"_s.arg(name));
        if (!legacy::canWriteValues(settings))
            throw rovenzia::Error(
                u"I dati di connessione contengono \"};\", che il driver %1 non accetta"_s.arg(settings.provider));
        // An error from opening, or from the table checks inside SetSourceTablesActive, reaches
        // the catch, which closes the source again so the label matches isOpen.
        m_source.open(m_connectionString);
        SetSourceTablesActive(true);
        showConnectionState(true, QString());
    } catch (const rovenzia::Error &e) {
        SetSourceTablesActive(false);
        m_source.close();
        showConnectionState(false, e.message());
    }
}

void TfrmSQLConfig::SetSourceTablesActive(bool active)
{
    // The model is dropped in both cases, so the grid never keeps a result from a connection that
    // is closing or being checked again.
    ui->dgTabella->setModel(nullptr);
    m_model.reset();
    if (!active)
        return;
    // Each table is checked before any is shown; when called from ConnectSource, one failure fails
    // the whole connection.
    for (const legacy::SourceTable &table : legacy::sourceTables())
        m_source.checkTable(table);
    showSelectedTable();
}

void TfrmSQLConfig::showSelectedTable()
{
    ui->dgTabella->setModel(nullptr);
    m_model.reset();
    const int index = ui->tcTabelle->currentIndex();
    // No model while closed, or when no tab is current (index -1).
    if (!m_source.isOpen() || index < 0)
        return;
    // Tab indexes follow the order of sourceTables, because FormCreate added the tabs in that
    // order.
    m_model = m_source.tableModel(legacy::sourceTables().at(index));
    ui->dgTabella->setModel(m_model.get());
    db::widenColumnsToContents(*ui->dgTabella); // each table has columns of its own
}

void TfrmSQLConfig::btnConnectClick()
{
    ConnectSource();
}

void TfrmSQLConfig::tcTabelleChange()
{
    // The progress callback moves between tabs during an import; reloading here would open a
    // second result on the busy source.
    if (!m_importing)
        showSelectedTable();
}

void TfrmSQLConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The counter may have moved in the source since the window was made.
    if (m_source.isOpen() && !m_importing && legacy::sourceTables().at(ui->tcTabelle->currentIndex()).isCounter())
        rovenzia::runGuarded([this] { showSelectedTable(); });
}

void TfrmSQLConfig::LogImportError(const QString &line)
{
    // m_errors keeps the plain lines for saving; the memo only displays them.
    m_errors.append(line);
    ui->MemoError->appendPlainText(line);
    // The list's cursor follows what is appended to the end of the long
    // line, and the view scrolls after it: it goes to the start of the last
    // line instead, so each line is read from its start.
    QTextCursor start = ui->MemoError->textCursor();
    // End, then StartOfBlock: if the last line is 300 characters long, the cursor sits at its
    // first character and not past its 300th.
    start.movePosition(QTextCursor::End);
    start.movePosition(QTextCursor::StartOfBlock);
    ui->MemoError->setTextCursor(start);
    // The box appears with the first refused value and is hidden again by ClearImportErrors.
    ui->gbErrors->setVisible(true);
}

void TfrmSQLConfig::ClearImportErrors()
{
    m_errors.clear();
    ui->MemoError->clear();
    ui->gbErrors->setVisible(false);
}

void TfrmSQLConfig::setImporting(bool importing)
{
    m_importing = importing;
    // Everything but Cancel is disabled, so nothing can start a second import, reconnect or close
    // through these controls while processEvents runs inside the callback.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cbProvider, ui->edDatasource, ui->edUsername, ui->edPassword,
                                                       ui->edCatalog, ui->btnConnect, ui->tcTabelle,
                                                       ui->btImportTabella, ui->btImportAll, ui->btSalva, ui->btnEsci})
        w->setEnabled(!importing);
    ui->importProgress->setVisible(importing);
    ui->cancelImport->setVisible(importing);
    ui->cancelImport->setEnabled(importing);
    if (importing) {
        // A 0..0 range makes the bar show activity until the first report sets a real range.
        ui->importProgress->setRange(0, 0);
        // The source connection reads one result at a time: the grid lets go of its own.
        ui->dgTabella->setModel(nullptr);
        m_model.reset();
    }
}

void TfrmSQLConfig::importTables(const QList<int> &tables)
{
    // A nested call, through processEvents during a run, is ignored.
    if (!m_source.isOpen() || m_importing)
        return;
    const rovenzia::WaitCursor busy(Qt::BusyCursor);
    m_cancelRequested = false;
    // Cleared for each run, so an earlier cancel or close cannot stop this one.
    m_closeRequested = false;
    setImporting(true);
    legacy::LegacyImport run(m_context.database(), m_source);
    run.refused = [this](const QString &line) { LogImportError(line); };
    run.progress = [this](const legacy::ImportProgress &state) {
        // Each table's tab comes to the front as its turn comes, so the last
        // one imported is the one shown at the end.
        const QList<legacy::SourceTable> &all = legacy::sourceTables();
        // The tab is found by table name; the tab change it causes does nothing because
        // m_importing is set.
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).name == state.table && ui->tcTabelle->currentIndex() != i)
                ui->tcTabelle->setCurrentIndex(i);
        ui->importStatus->setText(
            u"Importazione %1: %2 di %3 righe"_s.arg(state.table).arg(state.rows).arg(state.total));
        // The total is taken as at least the rows read, so the bar never goes past its end. Above
        // INT_MAX it is scaled to 1000 steps: 1,500,000,000 rows of 3,000,000,000 gives 500.
        const qint64 total = std::max<qint64>(state.total, state.rows);
        if (total <= INT_MAX) {
            ui->importProgress->setRange(0, static_cast<int>(total));
            ui->importProgress->setValue(static_cast<int>(state.rows));
        } else {
            ui->importProgress->setRange(0, 1000);
            ui->importProgress->setValue(static_cast<int>(state.rows * 1000 / total));
        }
        // The cancel button and the repaint need the events meanwhile.
        QCoreApplication::processEvents();
        return !m_cancelRequested;
    };
    bool finished = false;
    try {
        finished = run.run(tables);
    } catch (...) {
        setImporting(false);
        ui->importStatus->setText(u"Importazione interrotta: nessun dato importato"_s);
        rovenzia::runGuarded([this] { showSelectedTable(); });
        throw;
    }
    setImporting(false);
    ui->importStatus->setText(finished ? u"Importazione terminata"_s
                                       : u"Importazione annullata: nessun dato importato"_s);
    // Lookups are reopened only after a complete run, and only while the application database is
    // connected.
    if (finished && m_context.isConnected()) {
        // The configuration window's lookups show what came in.
        m_context.closeLookups();
        m_context.openLookups();
    }
    // A close asked for during the copy happens now that the run has returned, without reloading
    // the grid of a closing window.
    if (m_closeRequested) {
        QDialog::reject();
        return;
    }
    showSelectedTable();
}

void TfrmSQLConfig::ImportTable(int index)
{
    // The tab comes to the front first, so its rows are the ones shown once the import ends.
    ui->tcTabelle->setCurrentIndex(index);
    importTables({index});
}

void TfrmSQLConfig::btImportTabellaClick()
{
    // Cleared on each click, so the list and the saved file cover only the latest run.
    ClearImportErrors();
    ImportTable(ui->tcTabelle->currentIndex());
}

void TfrmSQLConfig::btImportAllClick()
{
    ClearImportErrors();
    importTables(legacy::archiveTables());
}

void TfrmSQLConfig::btSalvaClick()
{
    const QString fileName = rovenzia::Dialogs::saveFileName(this, u"Salva errori..."_s,
                                                             u"Errori_di_importazione.txt"_s, u"Text File (*.txt)"_s);
    if (fileName.isEmpty())
        return;
    // Each line is written as UTF-8 and ended with a newline; an empty list gives an empty file.
    QByteArray text;
    for (const QString &line : std::as_const(m_errors))
        text += line.toUtf8() + '\n';
    if (!rovenzia::writeFileWhole(fileName, text))
        throw rovenzia::Error(u"Impossibile scrivere il file %1"_s.arg(fileName));
    rovenzia::Dialogs::plain(u"Errori salvati in: %1"_s.arg(fileName), rovenzia::Dialogs::defaultCaption(), this);
}

void TfrmSQLConfig::btnEsciClick()
{
    close();
}

void TfrmSQLConfig::reject()
{
    // Closing during a copy cancels it; the window closes once it has stopped.
    if (m_importing) {
        // Escape and the title bar's close button also arrive here, so during an import they only
        // cancel, and importTables closes the window afterwards.
        m_cancelRequested = true;
        m_closeRequested = true;
        return;
    }
    QDialog::reject();
}

#include "moc_SQLConfigU.cpp"
