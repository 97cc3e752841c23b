/*
 * Creates TfrmSQLConfig's widgets in three groups, then arranges them, giving each one an
 * objectName. Every widget is parented to the window or to the error group box. The layout stacks
 * the connection fields, the tab bar, the grid, the error box, the progress row and the buttons,
 * and gives the grid the spare height. No signals are connected here; TfrmSQLConfig wires them.
 */
#include "import/SQLConfigUi.h"

#include "platform/widgets/ConnectionStatus.h"
#include "platform/widgets/Named.h"

#include <QComboBox>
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
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Auto-default is off, so Enter does not press whichever button has focus; btnConnect alone is
// made the default.
QPushButton *sourceButton(QWidget *window, const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, window);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

void TfrmSQLConfig::Ui::build(QWidget *window)
{
    buildConnectionFields(window);
    buildTablesAndErrors(window);
    buildProgressAndButtons(window);
    // Layout comes last, because it places widgets that the three build steps must already have
    // created.
    layOut(window);
}

void TfrmSQLConfig::Ui::buildConnectionFields(QWidget *window)
{
    cbProvider = new QComboBox(window);
    cbProvider->setObjectName(u"cbProvider"_s);
    // Not editable: only the installed drivers that FormCreate adds can be chosen.
    cbProvider->setEditable(false);
    edDatasource = rovenzia::named(new QLineEdit(window), u"edDatasource"_s);
    edUsername = rovenzia::named(new QLineEdit(window), u"edUsername"_s);
    edPassword = rovenzia::named(new QLineEdit(window), u"edPassword"_s);
    // The field echoes dots, and the string box below shows the masked form, so the password is
    // never displayed.
    edPassword->setEchoMode(QLineEdit::Password);
    edCatalog = rovenzia::named(new QLineEdit(window), u"edCatalog"_s);
    edConnString = new QPlainTextEdit(window);
    edConnString->setObjectName(u"edConnString"_s);
    edConnString->setReadOnly(true);
    edConnString->setMaximumHeight(60);

    btnConnect = sourceButton(window, u"Test Connessione"_s, u"btnConnect"_s);
    btnConnect->setToolTip(u"Test connessione"_s);
    // As the default button, Enter in any connection field runs the connection test.
    btnConnect->setDefault(true);
    lblConnDB = rovenzia::connectionStatusLabel(window);
    edErrors = rovenzia::named(new QLineEdit(window), u"edErrors"_s);
    edErrors->setReadOnly(true);
}

void TfrmSQLConfig::Ui::buildTablesAndErrors(QWidget *window)
{
    tcTabelle = new QTabBar(window);
    tcTabelle->setObjectName(u"tcTabelle"_s);
    // Tabs keep their natural width, so the bar's size hint is the sum of the tabs, which the
    // window's constructor uses to widen itself.
    tcTabelle->setExpanding(false);
    dgTabella = new QTableView(window);
    dgTabella->setObjectName(u"dgTabella"_s);
    dgTabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgTabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The row height follows the font: a 16-pixel line gives 22-pixel rows.
    dgTabella->verticalHeader()->setDefaultSectionSize(dgTabella->fontMetrics().height() + 6);

    gbErrors = new QGroupBox(u"Error Log"_s, window);
    gbErrors->setObjectName(u"gbErrors"_s);
    // The memo and the save button are children of the group, so hiding the group hides them too.
    MemoError = new QPlainTextEdit(gbErrors);
    MemoError->setObjectName(u"MemoError"_s);
    MemoError->setReadOnly(true);
    MemoError->setLineWrapMode(QPlainTextEdit::NoWrap);
    btSalva = new QPushButton(u"Salva Errori"_s, gbErrors);
    btSalva->setObjectName(u"btSalva"_s);
    btSalva->setAutoDefault(false);
    // Hidden until the first refused value is logged.
    gbErrors->setVisible(false);
}

void TfrmSQLConfig::Ui::buildProgressAndButtons(QWidget *window)
{
    importStatus = new QLabel(window);
    importStatus->setObjectName(u"importStatus"_s);
    importProgress = new QProgressBar(window);
    importProgress->setObjectName(u"importProgress"_s);
    // The bar and Cancel stay hidden until setImporting shows them.
    importProgress->setVisible(false);
    cancelImport = sourceButton(window, u"Annulla"_s, u"cancelImport"_s);
    cancelImport->setVisible(false);

    btImportTabella = sourceButton(window, u"Importa dati tabella"_s, u"btImportTabella"_s);
    btImportAll = sourceButton(window, u"Importa gli archivi"_s, u"btImportAll"_s);
    btnEsci = sourceButton(window, u"Chiudi"_s, u"btnEsci"_s);
}

QGridLayout *TfrmSQLConfig::Ui::connectionLayout(QWidget *window)
{
    auto *connection = new QGridLayout;
    // Each label gets its field as its buddy.
    auto label = [window](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, window);
        l->setBuddy(buddy);
        return l;
    };
    connection->addWidget(label(u"Provider:"_s, cbProvider), 0, 0);
    connection->addWidget(cbProvider, 0, 1);
    // There are four columns: labels in 0 and 2, fields in 1 and 3. The string and the error line
    // span columns 1 to 3, and the two field columns share the spare width equally.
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
    return connection;
}

// Connection, tables, errors, progress, buttons.
void TfrmSQLConfig::Ui::layOut(QWidget *window)
{
    QGridLayout *connection = connectionLayout(window);

    auto *errors = new QHBoxLayout(gbErrors);
    errors->addWidget(MemoError, 1);
    errors->addWidget(btSalva, 0, Qt::AlignTop);
    // Capped at 140, so a long error list does not take height from the grid.
    gbErrors->setMaximumHeight(140);

    auto *progress = new QHBoxLayout;
    progress->addWidget(importStatus, 1);
    progress->addWidget(importProgress, 1);
    progress->addWidget(cancelImport);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btImportTabella);
    buttons->addWidget(btImportAll);
    // The stretch pushes the close button to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(btnEsci);

    auto *layout = new QVBoxLayout(window);
    layout->addLayout(connection);
    layout->addWidget(tcTabelle);
    // Stretch 1 gives the grid every pixel the other rows leave.
    layout->addWidget(dgTabella, 1);
    layout->addWidget(gbErrors);
    layout->addLayout(progress);
    layout->addLayout(buttons);
}
