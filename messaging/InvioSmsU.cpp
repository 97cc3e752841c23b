#include "messaging/InvioSmsU.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/widgets/LookupComboBox.h"
#include "messaging/GestioneSMSU.h"
#include "messaging/SMS_Gateway_Skebby.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int MaxTyped = 160;
}

TfrmInvioSMS::TfrmInvioSMS(rovenzia::AppContext &context, QWidget *parent)
    : SendDialog(context, messaging::smsTextsSql(), u"Cellulare"_s, u"Invia SMS"_s, parent)
{
    setObjectName(u"frmInvioSMS"_s);
    setWindowTitle(u"Rovenzia - Invio SMS"_s);
    tbMessaggiSMS = standardTexts();
    tbMessaggiSMS->setObjectName(u"tbMessaggiSMS"_s);

    txtSMS = new QPlainTextEdit(this);
    txtSMS->setObjectName(u"txtSMS"_s);
    txtSMS->installEventFilter(this);
    txtSMS->setMinimumHeight(90);
    lblCharLeft = new QLabel(this);
    lblCharLeft->setObjectName(u"lblCharLeft"_s);
    lblCharLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Testo da inviare"_s, this));
    layout->addWidget(txtSMS);
    layout->addWidget(lblCharLeft);
    addCommonRows(layout);
    resize(560, 520);

    connect(txtSMS, &QPlainTextEdit::textChanged, this, &TfrmInvioSMS::txtSMSPropertiesChange);

    AggiornaContatore();
}

QString TfrmInvioSMS::normalizedNumber(const QString &number)
{
    QString digits = number;
    digits.remove(u' ');
    if (digits.startsWith(u"+39"_s))
        return digits.mid(1);
    if (digits.startsWith(u"0039"_s))
        return digits.mid(2);
    return u"39"_s + digits;
}

QString TfrmInvioSMS::textToSend(const QString &boxText)
{
    QString text = boxText;
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

void TfrmInvioSMS::setGatewayTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total)
{
    m_connectTimeout = connect;
    m_totalTimeout = total;
}

void TfrmInvioSMS::AggiornaContatore()
{
    // It only informs: a longer text is sent as the gateway splits it.
    lblCharLeft->setText(u"%1 caratteri (1 SMS = 160 caratteri)"_s.arg(textToSend(txtSMS->toPlainText()).size()));
}

void TfrmInvioSMS::txtSMSPropertiesChange()
{
    // At most 160 characters typed (or pasted): what goes beyond is cut.
    if (!m_limiting && txtSMS->toPlainText().size() > MaxTyped) {
        m_limiting = true;
        txtSMS->setPlainText(txtSMS->toPlainText().left(MaxTyped));
        txtSMS->moveCursor(QTextCursor::End);
        m_limiting = false;
    }
    AggiornaContatore();
}

void TfrmInvioSMS::cdsLookupDESCRIZIONEChange()
{
    txtSMS->clear();
    // The text alone, without a line break after it that would be sent as
    // one more blank (and make a text of 160 characters two messages).
    if (locateChosenText())
        txtSMS->setPlainText(tbMessaggiSMS->fieldByName(u"TESTO"_s).asString());
}

void TfrmInvioSMS::btnTabellaMessaggiClick()
{
    {
        TfrmGestioneSMS editor(m_context, this);
        editor.exec();
    }
    reloadStandardTexts();
}

void TfrmInvioSMS::btnPulisciClick()
{
    txtSMS->clear();
}

void TfrmInvioSMS::btnInviaClick()
{
    TSkebbyGateway gateway([this](const QString &name, const QString &defaultValue) {
        return m_context.setting(rovenzia::settings::Key{name, defaultValue});
    });
    gateway.setTimeouts(m_connectTimeout, m_totalTimeout);
    for (const Recipient &r : recipients())
        gateway.AddRecipient(normalizedNumber(r.value));
    gateway.SetMessageText(textToSend(txtSMS->toPlainText()));

    TSkebbyResponse response;
    runInBackground(u"Invio SMS in corso..."_s, [&gateway, &response] { gateway.SendSMS(2, response); });

    if (response.status != u"success"_s)
        rovenzia::Dialogs::plain(u"Invio SMS KO: verificare messaggi server:\n"_s + response.message,
                                 rovenzia::Dialogs::defaultCaption(), this);
    else
        rovenzia::Dialogs::plain(u"SMS inviato/i con successo!\n"_s + response.remaining_sms + u" SMS rimanenti."_s,
                                 rovenzia::Dialogs::defaultCaption(), this);
}

bool TfrmInvioSMS::eventFilter(QObject *watched, QEvent *event)
{
    // Enter inserts no line break in the text.
    if (watched == txtSMS && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return SendDialog::eventFilter(watched, event);
}
