#include "import/SQLConfigU.h"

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
#include <QSqlQueryModel>
#include <QTabBar>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

class OverrideCursor
{
public:
    explicit OverrideCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor &) = delete;
    OverrideCursor &operator=(const OverrideCursor &) = delete;
};

} // namespace

QString ReadLegacySetting(const rovenzia::settings::Key &key)
{
    return ReadSetting(key.name, key.defaultValue, rovenzia::settings::legacy::StoreKey);
}

TfrmSQLConfig::TfrmSQLConfig(rovenzia::AppContext &context, QWidget *parent, int loginTimeout)
    : QDialog(parent)
    , m_context(context)
    , m_source(loginTimeout)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmSQLConfig"_s);
    setWindowTitle(u"Acquisizione dati da database SQL"_s);
    resize(900, 640);

    auto lineEdit = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    auto button = [this](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };

    cbProvider = new QComboBox(this);
    cbProvider->setObjectName(u"cbProvider"_s);
    cbProvider->setEditable(false);
    edDatasource = lineEdit(u"edDatasource"_s);
    edUsername = lineEdit(u"edUsername"_s);
    edPassword = lineEdit(u"edPassword"_s);
    edPassword->setEchoMode(QLineEdit::Password);
    edCatalog = lineEdit(u"edCatalog"_s);
    edConnString = new QPlainTextEdit(this);
    edConnString->setObjectName(u"edConnString"_s);
    edConnString->setReadOnly(true);
    edConnString->setMaximumHeight(60);

    btnConnect = button(u"Test Connessione"_s, u"btnConnect"_s);
    btnConnect->setToolTip(u"Test connessione"_s);
    btnConnect->setDefault(true);
    lblConnDB = new QLabel(u"KO"_s, this);
    lblConnDB->setObjectName(u"lblConnDB"_s);
    lblConnDB->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lblConnDB->font();
    bold.setBold(true);
    lblConnDB->setFont(bold);
    rovenzia::setRed(lblConnDB, true);
    edErrors = lineEdit(u"edErrors"_s);
    edErrors->setReadOnly(true);

    tcTabelle = new QTabBar(this);
    tcTabelle->setObjectName(u"tcTabelle"_s);
    tcTabelle->setExpanding(false);
    dgTabella = new QTableView(this);
    dgTabella->setObjectName(u"dgTabella"_s);
    dgTabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgTabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgTabella->verticalHeader()->setDefaultSectionSize(dgTabella->fontMetrics().height() + 6);

    gbErrors = new QGroupBox(u"Error Log"_s, this);
    gbErrors->setObjectName(u"gbErrors"_s);
    MemoError = new QPlainTextEdit(gbErrors);
    MemoError->setObjectName(u"MemoError"_s);
    MemoError->setReadOnly(true);
    MemoError->setLineWrapMode(QPlainTextEdit::NoWrap);
    btSalva = new QPushButton(u"Salva Errori"_s, gbErrors);
    btSalva->setObjectName(u"btSalva"_s);
    btSalva->setAutoDefault(false);
    gbErrors->setVisible(false);

    importStatus = new QLabel(this);
    importStatus->setObjectName(u"importStatus"_s);
    importProgress = new QProgressBar(this);
    importProgress->setObjectName(u"importProgress"_s);
    importProgress->setVisible(false);
    cancelImport = button(u"Annulla"_s, u"cancelImport"_s);
    cancelImport->setVisible(false);

    btImportTabella = button(u"Importa dati tabella"_s, u"btImportTabella"_s);
    btImportAll = button(u"Importa gli archivi"_s, u"btImportAll"_s);
    btnEsci = button(u"Chiudi"_s, u"btnEsci"_s);

    // ---- layout: connection, tables, errors, progress, buttons
    auto *connection = new QGridLayout;
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    connection->addWidget(label(u"Provider:"_s, cbProvider), 0, 0);
    connection->addWidget(cbProvider, 0, 1);
    connection->addWidget(btnConnect, 0, 3);
    connection->addWidget(label(u"Server:"_s, edDatasource), 1, 0);
    connection->addWidget(edDatasource, 1, 1);
    connection->addWidget(label(u"Database:"_s, edCatalog), 1, 2);
    connection->addWidget(edCatalog, 1, 3);
    connection->addWidget(label(u"Utente:"_s, edUsername), 2, 0);
    connection->addWidget(edUsername, 2, 1);
    connection->addWidget(label(u"Password:"_s, edPassword), 2, 2);
    connection->addWidget(edPassword, 2, 3);
    connection->addWidget(label(u"Connection string:"_s, edConnString), 3, 0, Qt::AlignTop);
    connection->addWidget(edConnString, 3, 1, 1, 3);
    connection->addWidget(lblConnDB, 4, 0);
    connection->addWidget(edErrors, 4, 1, 1, 3);
    connection->setColumnStretch(1, 1);
    connection->setColumnStretch(3, 1);

    auto *errors = new QHBoxLayout(gbErrors);
    errors->addWidget(MemoError, 1);
    errors->addWidget(btSalva, 0, Qt::AlignTop);
    gbErrors->setMaximumHeight(140);

    auto *progress = new QHBoxLayout;
    progress->addWidget(importStatus, 1);
    progress->addWidget(importProgress, 1);
    progress->addWidget(cancelImport);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btImportTabella);
    buttons->addWidget(btImportAll);
    buttons->addStretch(1);
    buttons->addWidget(btnEsci);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(connection);
    layout->addWidget(tcTabelle);
    layout->addWidget(dgTabella, 1);
    layout->addWidget(gbErrors);
    layout->addLayout(progress);
    layout->addLayout(buttons);

    rovenzia::connectGuarded(btnConnect, this, &TfrmSQLConfig::btnConnectClick);
    rovenzia::connectGuarded(btImportTabella, this, &TfrmSQLConfig::btImportTabellaClick);
    rovenzia::connectGuarded(btImportAll, this, &TfrmSQLConfig::btImportAllClick);
    rovenzia::connectGuarded(btSalva, this, &TfrmSQLConfig::btSalvaClick);
    rovenzia::connectGuarded(btnEsci, this, &TfrmSQLConfig::btnEsciClick);
    connect(cancelImport, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    for (QLineEdit *e : {edDatasource, edUsername, edPassword, edCatalog})
        connect(e, &QLineEdit::textChanged, this, &TfrmSQLConfig::edConnParamChange);
    connect(cbProvider, &QComboBox::currentIndexChanged, this, &TfrmSQLConfig::edConnParamChange);
    connect(tcTabelle, &QTabBar::currentChanged, this, [this] { rovenzia::runGuarded([this] { tcTabelleChange(); }); });

    FormCreate();
    // Wide enough for every table's tab without scroll arrows.
    const QMargins margins = layout->contentsMargins();
    resize(std::max(width(), tcTabelle->sizeHint().width() + margins.left() + margins.right()), height());
}

TfrmSQLConfig::~TfrmSQLConfig()
{
    // The grid's query belongs to the source connection: it goes first.
    dgTabella->setModel(nullptr);
    m_model.reset();
}

void TfrmSQLConfig::FormCreate()
{
    {
        const QSignalBlocker block(tcTabelle);
        for (const legacy::SourceTable &table : legacy::sourceTables())
            tcTabelle->addTab(table.caption);
        tcTabelle->setCurrentIndex(0);
    }
    {
        const QSignalBlocker block(cbProvider);
        cbProvider->addItems(legacy::installedDrivers());
        cbProvider->setCurrentIndex(cbProvider->count() > 0 ? 0 : -1);
    }
    LoadLegacySettings();
    ConnectSource();
}

void TfrmSQLConfig::LoadLegacySettings()
{
    const QSignalBlocker b1(edDatasource), b2(edUsername), b3(edPassword), b4(edCatalog);
    namespace legacy = rovenzia::settings::legacy;
    edDatasource->setText(ReadLegacySetting(legacy::Server));
    edUsername->setText(ReadLegacySetting(legacy::User));
    edPassword->setText(ReadLegacySetting(legacy::Password));
    edCatalog->setText(ReadLegacySetting(legacy::Catalog));
    UpdateConnectionString();
}

QString TfrmSQLConfig::BuildConnectionString(bool masked) const
{
    const legacy::ConnectionSettings settings{cbProvider->currentText(), edDatasource->text(), edUsername->text(),
                                              edPassword->text(), edCatalog->text()};
    return legacy::connectionString(settings, masked ? legacy::Password::Masked : legacy::Password::Real);
}

void TfrmSQLConfig::UpdateConnectionString()
{
    m_connectionString = BuildConnectionString(false);
    edConnString->setPlainText(BuildConnectionString(true));
}

void TfrmSQLConfig::edConnParamChange()
{
    UpdateConnectionString();
}

void TfrmSQLConfig::showConnectionState(bool connected, const QString &message)
{
    rovenzia::showConnectionStatus(lblConnDB, edErrors, connected, message);
    btImportTabella->setEnabled(connected);
    btImportAll->setEnabled(connected);
}

void TfrmSQLConfig::ConnectSource()
{
    const OverrideCursor hourglass(Qt::WaitCursor);
    if (m_source.isOpen()) {
        SetSourceTablesActive(false);
        m_source.close();
    }
    edErrors->clear();
    try {
        const legacy::ConnectionSettings settings{cbProvider->currentText(), edDatasource->text(), edUsername->text(),
                                                  edPassword->text(), edCatalog->text()};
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
    dgTabella->setModel(nullptr);
    m_model.reset();
    if (!active)
        return;
    for (const legacy::SourceTable &table : legacy::sourceTables())
        m_source.checkTable(table);
    showSelectedTable();
}

void TfrmSQLConfig::showSelectedTable()
{
    dgTabella->setModel(nullptr);
    m_model.reset();
    const int index = tcTabelle->currentIndex();
    if (!m_source.isOpen() || index < 0)
        return;
    m_model = m_source.tableModel(legacy::sourceTables().at(index));
    dgTabella->setModel(m_model.get());
    db::widenColumnsToContents(*dgTabella); // each table has columns of its own
}

void TfrmSQLConfig::btnConnectClick()
{
    ConnectSource();
}

void TfrmSQLConfig::tcTabelleChange()
{
    if (!m_importing)
        showSelectedTable();
}

void TfrmSQLConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The counter may have moved in the source since the window was made.
    if (m_source.isOpen() && !m_importing && legacy::sourceTables().at(tcTabelle->currentIndex()).isCounter())
        rovenzia::runGuarded([this] { showSelectedTable(); });
}

void TfrmSQLConfig::LogImportError(const QString &line)
{
    m_errors.append(line);
    MemoError->appendPlainText(line);
    // The list's cursor follows what is appended to the end of the long
    // line, and the view scrolls after it: it goes to the start of the last
    // line instead, so each line is read from its start.
    QTextCursor start = MemoError->textCursor();
    start.movePosition(QTextCursor::End);
    start.movePosition(QTextCursor::StartOfBlock);
    MemoError->setTextCursor(start);
    gbErrors->setVisible(true);
}

void TfrmSQLConfig::ClearImportErrors()
{
    m_errors.clear();
    MemoError->clear();
    gbErrors->setVisible(false);
}

void TfrmSQLConfig::setImporting(bool importing)
{
    m_importing = importing;
    for (QWidget *w :
         std::initializer_list<QWidget *>{cbProvider, edDatasource, edUsername, edPassword, edCatalog, btnConnect,
                                          tcTabelle, btImportTabella, btImportAll, btSalva, btnEsci})
        w->setEnabled(!importing);
    importProgress->setVisible(importing);
    cancelImport->setVisible(importing);
    cancelImport->setEnabled(importing);
    if (importing) {
        importProgress->setRange(0, 0);
        // The source connection reads one result at a time: the grid lets go of its own.
        dgTabella->setModel(nullptr);
        m_model.reset();
    }
}

void TfrmSQLConfig::importTables(const QList<int> &tables)
{
    if (!m_source.isOpen() || m_importing)
        return;
    const OverrideCursor busy(Qt::BusyCursor);
    m_cancelRequested = false;
    m_closeRequested = false;
    setImporting(true);
    legacy::LegacyImport run(m_context.database(), m_source);
    run.refused = [this](const QString &line) { LogImportError(line); };
    run.progress = [this](const legacy::ImportProgress &state) {
        importStatus->setText(u"Importazione %1: %2 di %3 righe"_s.arg(state.table).arg(state.rows).arg(state.total));
        const qint64 total = std::max<qint64>(state.total, state.rows);
        if (total <= INT_MAX) {
            importProgress->setRange(0, static_cast<int>(total));
            importProgress->setValue(static_cast<int>(state.rows));
        } else {
            importProgress->setRange(0, 1000);
            importProgress->setValue(static_cast<int>(state.rows * 1000 / total));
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
        importStatus->setText(u"Importazione interrotta: nessun dato importato"_s);
        rovenzia::runGuarded([this] { showSelectedTable(); });
        throw;
    }
    setImporting(false);
    importStatus->setText(finished ? u"Importazione terminata"_s : u"Importazione annullata: nessun dato importato"_s);
    if (finished && m_context.isConnected()) {
        // The configuration window's lookups show what came in.
        m_context.closeLookups();
        m_context.openLookups();
    }
    if (m_closeRequested) {
        QDialog::reject();
        return;
    }
    showSelectedTable();
}

void TfrmSQLConfig::ImportTable(int index)
{
    tcTabelle->setCurrentIndex(index);
    importTables({index});
}

void TfrmSQLConfig::btImportTabellaClick()
{
    ClearImportErrors();
    ImportTable(tcTabelle->currentIndex());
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
        m_cancelRequested = true;
        m_closeRequested = true;
        return;
    }
    QDialog::reject();
}
