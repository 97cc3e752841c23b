/*
 * A dialog that sends one email, with a chosen standard text as subject and body, to the addresses
 * the base dialog lists, all of them in the envelope only. The SMTP settings are read once, in the
 * constructor, while the sender address and name are read again at each send. The send runs on the
 * calling thread behind a progress box whose callback pumps events, so the window keeps repainting
 * and "Annulla" can stop the transfer. The standard-text editor is opened modally, and the texts
 * are reloaded once it closes.
 */
#include "messaging/InvioEmailU.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/widgets/LookupComboBox.h"
#include "messaging/GestioneMailU.h"
#include "platform/http/SmtpClient.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ProgressBox.h"
#include "platform/widgets/WaitCursor.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

struct TfrmInvioEmail::Ui
{
    QLineEdit *txtOggetto = nullptr;
    QPlainTextEdit *txtEmail = nullptr;
    // Subject and body; the window adds the common rows below them.
    QVBoxLayout *layout = nullptr;

    explicit Ui(QDialog *window);
};

TfrmInvioEmail::Ui::Ui(QDialog *window)
{
    txtOggetto = new QLineEdit(window);
    txtOggetto->setObjectName(u"txtOggetto"_s);
    txtEmail = new QPlainTextEdit(window);
    txtEmail->setObjectName(u"txtEmail"_s);
    txtEmail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    layout = new QVBoxLayout(window);
    auto *subject = new QHBoxLayout;
    subject->addWidget(new QLabel(u"Oggetto"_s, window));
    subject->addWidget(txtOggetto, 1);
    layout->addLayout(subject);
    layout->addWidget(new QLabel(u"Messaggio"_s, window));
    layout->addWidget(txtEmail, 2);
}

TfrmInvioEmail::TfrmInvioEmail(rovenzia::AppContext &context, QWidget *parent)
    : SendDialog(context, messaging::mailTextsSql(), u"Email"_s, u"Invia Email"_s, parent)
{
    setObjectName(u"frmInvioEmail"_s);
    setWindowTitle(u"Rovenzia - Invio Email"_s);
    tbMessaggiEmail = standardTexts();
    tbMessaggiEmail->setObjectName(u"tbMessaggiEmail"_s);

    namespace settings = rovenzia::settings;
    m_host = m_context.setting(settings::SmtpServer);
    bool ok = false;
    // Blanks around the setting are ignored: "587" gives 587, while an empty or non-numeric
    // setting gives 25.
    const int port = m_context.setting(settings::SmtpPort).trimmed().toInt(&ok);
    m_port = ok ? port : 25; // a port out of range is refused when sending
    m_user = m_context.setting(settings::SmtpUser);
    m_password = m_context.setting(settings::SmtpPassword);

    // The Ui must exist before addCommonRows, so that the rows the base adds are appended to its
    // layout below the subject and body.
    ui = std::make_unique<Ui>(this);
    addCommonRows(ui->layout);
    resize(640, 640);
}

TfrmInvioEmail::~TfrmInvioEmail() = default;

void TfrmInvioEmail::setSmtpTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total)
{
    m_connectTimeout = connect;
    m_totalTimeout = total;
}

void TfrmInvioEmail::cdsLookupDESCRIZIONEChange()
{
    // Both boxes are emptied first, so a label that is not found leaves them blank rather than
    // showing the previous text.
    ui->txtEmail->clear();
    ui->txtOggetto->clear();
    if (!locateChosenText())
        return;
    ui->txtOggetto->setText(tbMessaggiEmail->fieldByName(u"OGGETTO"_s).asString());
    ui->txtEmail->setPlainText(tbMessaggiEmail->fieldByName(u"TESTO"_s).asString());
}

void TfrmInvioEmail::btnTabellaMessaggiClick()
{
    {
        // The inner scope destroys the editor before the reload, so the list is read again only
        // once the editor is gone.
        TfrmGestioneMail editor(m_context, this);
        editor.exec();
    }
    reloadStandardTexts();
}

void TfrmInvioEmail::btnPulisciClick()
{
    ui->txtOggetto->clear();
    ui->txtEmail->clear();
}

void TfrmInvioEmail::btnInviaClick()
{
    namespace settings = rovenzia::settings;
    rovenzia::MailMessage message;
    // The configured sender appears twice: as the From address, and as the visible To with the
    // sender name, while every listed recipient goes to blindRecipients.
    message.from = {m_context.setting(settings::SmtpSender), QString()};
    message.to = {m_context.setting(settings::SmtpSender), m_context.setting(settings::SmtpSenderName)};
    for (const Recipient &r : recipients())
        message.blindRecipients.append(r.value);
    message.subject = ui->txtOggetto->text();
    message.body = ui->txtEmail->toPlainText();

    // A new client for each send, built from the values captured at construction plus the timeouts
    // and certificate file set later.
    rovenzia::SmtpClient client(m_host, m_port, m_user, m_password);
    client.setConnectTimeout(m_connectTimeout);
    client.setTotalTimeout(m_totalTimeout);
    if (!m_caFile.isEmpty())
        client.setCaFile(m_caFile);

    // The window stays painted while the server answers; "Annulla" stops.
    const rovenzia::WaitCursor wait;
    rovenzia::ProgressBox progress(u"progressInvio"_s, windowTitle(), u"Invio email in corso..."_s, u"Annulla"_s, this);
    progress.setMinimumDuration(0);
    // Handing the message over is not the end: the box stays, and "Annulla"
    // with it, until the server has answered.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
    client.send(message, [&progress](qint64 sent, qint64 total) {
        if (total > 0) {
            // The maximum is clamped to INT_MAX because QProgressDialog takes int, and the value
            // never passes total, so the bar cannot overflow its range.
            progress.setMaximum(static_cast<int>(std::min<qint64>(total, INT_MAX)));
            progress.setValue(static_cast<int>(std::min(sent, total)));
            if (sent >= total)
                progress.setLabelText(u"In attesa della risposta del server..."_s);
        }
        // Pumping events here keeps the window painted and lets the Annulla click register. The
        // callback returns false once the box has been cancelled.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.close();
    // The box is closed by hand because auto-close is off. This message follows as soon as send
    // returns.
    rovenzia::Dialogs::plain(u"Invio email completato"_s, rovenzia::Dialogs::defaultCaption(), this);
}

#include "moc_InvioEmailU.cpp"
