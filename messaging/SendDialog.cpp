/*
 * Base of the SMS and e-mail dialogs. The constructor opens the standard texts read-only, binds
 * them to the lookup box by DESCRIZIONE and wires each button to a handler. Subclasses lay out
 * their own boxes and then call addCommonRows. recipientKey, defined by each subclass, decides
 * which values name the same recipient, both when a line is added and when the list is read back.
 * runInBackground keeps the window painted while work runs on another thread and rethrows its
 * exception on the GUI thread.
 */
#include "messaging/SendDialog.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Named.h"
#include "platform/widgets/ProgressBox.h"
#include "platform/widgets/TabOrder.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;
using rovenzia::named;

struct SendDialog::Ui
{
    LookupComboBox *cbMessaggiPred = nullptr;
    QToolButton *btnTabellaMessaggi = nullptr;
    QPushButton *btnPulisci = nullptr;
    QPushButton *btnInvia = nullptr;
    QPushButton *btnClose = nullptr;
    QTableWidget *listaDestinatari = nullptr;

    Ui(QDialog *window, const QString &valueTitle, const QString &sendCaption);
};

// The widgets are children of the dialog but are laid out only by addCommonRows.
SendDialog::Ui::Ui(QDialog *window, const QString &valueTitle, const QString &sendCaption)
{
    cbMessaggiPred = named(new LookupComboBox(window), u"cbMessaggiPred"_s);
    btnTabellaMessaggi = named(new QToolButton(window), u"btnTabellaMessaggi"_s);
    btnTabellaMessaggi->setText(u"..."_s);
    btnTabellaMessaggi->setToolTip(u"Tabella messaggi standard"_s);
    btnPulisci = named(new QPushButton(u"Pulisci"_s, window), u"btnPulisci"_s);
    btnInvia = named(new QPushButton(sendCaption, window), u"btnInvia"_s);
    btnClose = named(new QPushButton(u"Chiudi"_s, window), u"btnClose"_s);
    // With autoDefault off, Enter in a text box does not press Invia or Chiudi.
    for (QPushButton *b : {btnPulisci, btnInvia, btnClose})
        b->setAutoDefault(false);

    // Column 0 holds the customer, column 1 the number or address under `valueTitle`.
    listaDestinatari = named(new QTableWidget(0, 2, window), u"listaDestinatari"_s);
    listaDestinatari->setHorizontalHeaderLabels({u"Destinatario"_s, valueTitle});
    listaDestinatari->horizontalHeader()->setStretchLastSection(true);
    listaDestinatari->setColumnWidth(0, 260);
    listaDestinatari->verticalHeader()->hide();
    listaDestinatari->verticalHeader()->setDefaultSectionSize(window->fontMetrics().height() + 6);
    listaDestinatari->setSelectionBehavior(QAbstractItemView::SelectItems);
    listaDestinatari->setSelectionMode(QAbstractItemView::SingleSelection);
}

SendDialog::SendDialog(rovenzia::AppContext &context, const messaging::StandardTextSql &texts,
                       const QString &valueTitle, const QString &sendCaption, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_texts(new db::DataSet(context.database(), this))
{
    rovenzia::keepVisualTabOrder(this);
    m_texts->setSql(texts.select);
    m_texts->setReadOnly(true);
    ui = std::make_unique<Ui>(this, valueTitle, sendCaption);

    // FormCreate: the standard texts are read once here and after their editor.
    m_texts->open();
    ui->cbMessaggiPred->setLookup(m_texts, u"DESCRIZIONE"_s, {{u"DESCRIZIONE"_s, u"Etichetta"_s, 300}},
                                  QSize(320, 250));
    ui->cbMessaggiPred->setMinimumWidth(220);

    // The handlers are virtual, but the lambdas call them only when a signal fires, after the
    // subclass is constructed, so the subclass overrides are reached.
    connect(ui->cbMessaggiPred, &QComboBox::currentIndexChanged, this,
            [this] { rovenzia::runGuarded([this] { cdsLookupDESCRIZIONEChange(); }); });
    connect(ui->btnTabellaMessaggi, &QToolButton::clicked, this,
            [this] { rovenzia::runGuarded([this] { btnTabellaMessaggiClick(); }); });
    connect(ui->btnPulisci, &QPushButton::clicked, this,
            [this] { rovenzia::runGuarded([this] { btnPulisciClick(); }); });
    connect(ui->btnInvia, &QPushButton::clicked, this, [this] { rovenzia::runGuarded([this] { btnInviaClick(); }); });
    // Close is not virtual and is connected directly.
    rovenzia::connectGuarded(ui->btnClose, this, &SendDialog::btnCloseClick);
}

SendDialog::~SendDialog() = default;

void SendDialog::addCommonRows(QVBoxLayout *layout)
{
    auto *texts = new QHBoxLayout;
    texts->addWidget(new QLabel(u"Messaggi predefiniti"_s, this));
    texts->addWidget(ui->cbMessaggiPred, 1);
    texts->addWidget(ui->btnTabellaMessaggi);
    texts->addWidget(ui->btnPulisci);
    layout->addLayout(texts);
    layout->addWidget(new QLabel(u"Lista destinatari"_s, this));
    layout->addWidget(ui->listaDestinatari, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ui->btnInvia);
    buttons->addWidget(ui->btnClose);
    layout->addLayout(buttons);
}

void SendDialog::btnCloseClick()
{
    close();
}

bool SendDialog::addRecipient(const QString &name, const QString &value)
{
    const QString key = recipientKey(value);
    // An empty key skips the duplicate check, so such values can be added more than once. Every
    // row made here has both cells, so item(row, 1) is never missing.
    if (!key.isEmpty()) {
        for (int row = 0; row < ui->listaDestinatari->rowCount(); ++row)
            if (recipientKey(ui->listaDestinatari->item(row, 1)->text()) == key)
                return false;
    }
    const int row = ui->listaDestinatari->rowCount();
    ui->listaDestinatari->insertRow(row);
    auto *customer = new QTableWidgetItem(name);
    // The value cell stays editable so that the user can correct a number or address.
    customer->setFlags(customer->flags() & ~Qt::ItemIsEditable); // only the value may be corrected
    ui->listaDestinatari->setItem(row, 0, customer);
    ui->listaDestinatari->setItem(row, 1, new QTableWidgetItem(value));
    return true;
}

QList<SendDialog::Recipient> SendDialog::recipients() const
{
    QList<Recipient> list;
    QSet<QString> seen;
    for (int row = 0; row < ui->listaDestinatari->rowCount(); ++row) {
        const QTableWidgetItem *valueItem = ui->listaDestinatari->item(row, 1);
        const QString value = valueItem ? valueItem->text().trimmed() : QString();
        // Blank or whitespace-only values give no recipient.
        if (value.isEmpty())
            continue;
        // A value corrected in the list may now repeat another line's.
        const QString key = recipientKey(value);
        // The first row with a key wins; a later row whose value gives the same key is dropped.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QTableWidgetItem *nameItem = ui->listaDestinatari->item(row, 0);
        list.append({nameItem ? nameItem->text().trimmed() : QString(), value});
    }
    return list;
}

bool SendDialog::locateChosenText()
{
    const QString label = ui->cbMessaggiPred->key();
    // Nothing picked, or a closed dataset, gives false without a search.
    if (label.isEmpty() || !m_texts->isActive())
        return false;
    return m_texts->locate(u"DESCRIZIONE"_s, label, Qt::CaseInsensitive);
}

void SendDialog::reloadStandardTexts()
{
    // Closing and reopening reruns the select, so the editor's changes are read.
    m_texts->close();
    m_texts->open();
    ui->cbMessaggiPred->reload(); // keeps the label shown when it is still there
}

void SendDialog::runInBackground(const QString &label, const std::function<void()> &work)
{
    rovenzia::ProgressBox progress(u"progressInvio"_s, windowTitle(), label, QString(), this);
    // Asks for no delay before the box shows.
    progress.setMinimumDuration(0);

    std::exception_ptr failure;
    // Catches everything, so that the exception is rethrown to the caller instead of escaping the
    // thread. `work` and `failure` are captured by reference, which holds only because this
    // function waits for the thread before it returns.
    std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Queued because `finished` is emitted from the worker thread. Connected before start, so even
    // a worker that ends before exec() delivers its quit inside the loop.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    progress.show();
    // The local loop keeps the window and the progress box repainting while the worker runs.
    loop.exec();
    // Waits until the thread has fully ended before `failure` is read and the QThread is deleted.
    worker->wait();
    progress.close();
    if (failure)
        std::rethrow_exception(failure);
}

void SendDialog::done(int result)
{
    // However the dialog closes, the list goes: it belongs to one hand-off.
    ui->listaDestinatari->setRowCount(0);
    QDialog::done(result);
}

#include "moc_SendDialog.cpp"
