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

SendDialog::SendDialog(rovenzia::AppContext &context, const messaging::StandardTextSql &texts,
                       const QString &valueTitle, const QString &sendCaption, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_texts(new db::DataSet(context.database(), this))
{
    rovenzia::keepVisualTabOrder(this);
    m_texts->setSql(texts.select);
    m_texts->setReadOnly(true);

    cbMessaggiPred = named(new LookupComboBox(this), u"cbMessaggiPred"_s);
    btnTabellaMessaggi = named(new QToolButton(this), u"btnTabellaMessaggi"_s);
    btnTabellaMessaggi->setText(u"..."_s);
    btnTabellaMessaggi->setToolTip(u"Tabella messaggi standard"_s);
    btnPulisci = named(new QPushButton(u"Pulisci"_s, this), u"btnPulisci"_s);
    btnInvia = named(new QPushButton(sendCaption, this), u"btnInvia"_s);
    btnClose = named(new QPushButton(u"Chiudi"_s, this), u"btnClose"_s);
    for (QPushButton *b : {btnPulisci, btnInvia, btnClose})
        b->setAutoDefault(false);

    listaDestinatari = named(new QTableWidget(0, 2, this), u"listaDestinatari"_s);
    listaDestinatari->setHorizontalHeaderLabels({u"Destinatario"_s, valueTitle});
    listaDestinatari->horizontalHeader()->setStretchLastSection(true);
    listaDestinatari->setColumnWidth(0, 260);
    listaDestinatari->verticalHeader()->hide();
    listaDestinatari->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    listaDestinatari->setSelectionBehavior(QAbstractItemView::SelectItems);
    listaDestinatari->setSelectionMode(QAbstractItemView::SingleSelection);

    // FormCreate: the standard texts are read once here and after their editor.
    m_texts->open();
    cbMessaggiPred->setLookup(m_texts, u"DESCRIZIONE"_s, {{u"DESCRIZIONE"_s, u"Etichetta"_s, 300}}, QSize(320, 250));
    cbMessaggiPred->setMinimumWidth(220);

    connect(cbMessaggiPred, &QComboBox::currentIndexChanged, this,
            [this] { rovenzia::runGuarded([this] { cdsLookupDESCRIZIONEChange(); }); });
    connect(btnTabellaMessaggi, &QToolButton::clicked, this,
            [this] { rovenzia::runGuarded([this] { btnTabellaMessaggiClick(); }); });
    connect(btnPulisci, &QPushButton::clicked, this, [this] { rovenzia::runGuarded([this] { btnPulisciClick(); }); });
    connect(btnInvia, &QPushButton::clicked, this, [this] { rovenzia::runGuarded([this] { btnInviaClick(); }); });
    rovenzia::connectGuarded(btnClose, this, &SendDialog::btnCloseClick);
}

void SendDialog::addCommonRows(QVBoxLayout *layout)
{
    auto *texts = new QHBoxLayout;
    texts->addWidget(new QLabel(u"Messaggi predefiniti"_s, this));
    texts->addWidget(cbMessaggiPred, 1);
    texts->addWidget(btnTabellaMessaggi);
    texts->addWidget(btnPulisci);
    layout->addLayout(texts);
    layout->addWidget(new QLabel(u"Lista destinatari"_s, this));
    layout->addWidget(listaDestinatari, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnInvia);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
}

void SendDialog::btnCloseClick()
{
    close();
}

bool SendDialog::addRecipient(const QString &name, const QString &value)
{
    const QString key = recipientKey(value);
    if (!key.isEmpty()) {
        for (int row = 0; row < listaDestinatari->rowCount(); ++row)
            if (recipientKey(listaDestinatari->item(row, 1)->text()) == key)
                return false;
    }
    const int row = listaDestinatari->rowCount();
    listaDestinatari->insertRow(row);
    auto *customer = new QTableWidgetItem(name);
    customer->setFlags(customer->flags() & ~Qt::ItemIsEditable); // only the value may be corrected
    listaDestinatari->setItem(row, 0, customer);
    listaDestinatari->setItem(row, 1, new QTableWidgetItem(value));
    return true;
}

QList<SendDialog::Recipient> SendDialog::recipients() const
{
    QList<Recipient> list;
    QSet<QString> seen;
    for (int row = 0; row < listaDestinatari->rowCount(); ++row) {
        const QTableWidgetItem *valueItem = listaDestinatari->item(row, 1);
        const QString value = valueItem ? valueItem->text().trimmed() : QString();
        if (value.isEmpty())
            continue;
        // A value corrected in the list may now repeat another line's.
        const QString key = recipientKey(value);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QTableWidgetItem *nameItem = listaDestinatari->item(row, 0);
        list.append({nameItem ? nameItem->text().trimmed() : QString(), value});
    }
    return list;
}

bool SendDialog::locateChosenText()
{
    const QString label = cbMessaggiPred->key();
    if (label.isEmpty() || !m_texts->isActive())
        return false;
    return m_texts->locate(u"DESCRIZIONE"_s, label, Qt::CaseInsensitive);
}

void SendDialog::reloadStandardTexts()
{
    m_texts->close();
    m_texts->open();
    cbMessaggiPred->reload(); // keeps the label shown when it is still there
}

void SendDialog::runInBackground(const QString &label, const std::function<void()> &work)
{
    rovenzia::ProgressBox progress(u"progressInvio"_s, windowTitle(), label, QString(), this);
    progress.setMinimumDuration(0);

    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    progress.show();
    loop.exec();
    worker->wait();
    progress.close();
    if (failure)
        std::rethrow_exception(failure);
}

void SendDialog::done(int result)
{
    // FormClose: the list belongs to one hand-off.
    listaDestinatari->setRowCount(0);
    QDialog::done(result);
}
