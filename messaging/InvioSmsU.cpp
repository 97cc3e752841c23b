#include "messaging/InvioSmsU.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/widgets/LookupComboBox.h"
#include "messaging/GestioneSMSU.h"
#include "messaging/SMS_Gateway_Skebby.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int MaxTyped = 160;

// Characters, not UTF-16 units.
qsizetype characters(const QString &text)
{
    return text.toUcs4().size();
}

// The characters of `text` the gateway cannot carry, each once.
QString uncarried(const QString &text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (!TSkebbyGateway::canCarry(c) && !out.contains(one))
            out += one;
    }
    return out;
}

QString uncarriedMessage(const QString &characters)
{
    return u"Caratteri che non si possono inviare via SMS: %1"_s.arg(characters);
}

} // namespace

struct TfrmInvioSMS::Ui
{
    QPlainTextEdit *txtSMS = nullptr;
    QLabel *lblCharLeft = nullptr;
    // The text and its counter; the window adds the common rows below them.
    QVBoxLayout *layout = nullptr;

    explicit Ui(QDialog *window);
};

TfrmInvioSMS::Ui::Ui(QDialog *window)
{
    txtSMS = new QPlainTextEdit(window);
    txtSMS->setObjectName(u"txtSMS"_s);
    txtSMS->installEventFilter(window);
    txtSMS->setMinimumHeight(90);
    lblCharLeft = new QLabel(window);
    lblCharLeft->setObjectName(u"lblCharLeft"_s);
    lblCharLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(u"Testo da inviare"_s, window));
    layout->addWidget(txtSMS);
    layout->addWidget(lblCharLeft);
}

TfrmInvioSMS::TfrmInvioSMS(rovenzia::AppContext &context, QWidget *parent)
    : SendDialog(context, messaging::smsTextsSql(), u"Cellulare"_s, u"Invia SMS"_s, parent)
{
    setObjectName(u"frmInvioSMS"_s);
    setWindowTitle(u"Rovenzia - Invio SMS"_s);
    tbMessaggiSMS = standardTexts();
    tbMessaggiSMS->setObjectName(u"tbMessaggiSMS"_s);

    ui = std::make_unique<Ui>(this);
    addCommonRows(ui->layout);
    resize(560, 520);

    connect(ui->txtSMS, &QPlainTextEdit::textChanged, this, &TfrmInvioSMS::txtSMSPropertiesChange);

    AggiornaContatore();
}

TfrmInvioSMS::~TfrmInvioSMS() = default;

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
    ui->lblCharLeft->setText(
        u"%1 caratteri (1 SMS = 160 caratteri)"_s.arg(characters(textToSend(ui->txtSMS->toPlainText()))));
}

void TfrmInvioSMS::txtSMSPropertiesChange()
{
    // Typed keys are judged before they reach the box (eventFilter); text
    // that arrives otherwise (pasted, an input method, a standard text) loses
    // the characters the gateway cannot carry, with a word to the user, and
    // what goes beyond 160 characters. The cursor stays where it was.
    const QString text = ui->txtSMS->toPlainText();
    const QString refused = uncarried(text);
    if (!m_limiting && (!refused.isEmpty() || characters(text) > MaxTyped)) {
        m_limiting = true;
        QList<char32_t> kept;
        for (const char32_t c : text.toUcs4())
            if (TSkebbyGateway::canCarry(c) && kept.size() < MaxTyped)
                kept.append(c);
        const int cursor = ui->txtSMS->textCursor().position();
        const QString cleaned = QString::fromUcs4(kept.constData(), kept.size());
        ui->txtSMS->setPlainText(cleaned);
        QTextCursor at = ui->txtSMS->textCursor();
        at.setPosition(std::min<int>(cursor, static_cast<int>(cleaned.size())));
        ui->txtSMS->setTextCursor(at);
        m_limiting = false;
        if (!refused.isEmpty())
            rovenzia::Dialogs::plain(uncarriedMessage(refused), rovenzia::Dialogs::defaultCaption(), this);
    }
    AggiornaContatore();
}

void TfrmInvioSMS::cdsLookupDESCRIZIONEChange()
{
    ui->txtSMS->clear();
    // The text alone, without a line break after it that would be sent as
    // one more blank (and make a text of 160 characters two messages).
    if (locateChosenText())
        ui->txtSMS->setPlainText(tbMessaggiSMS->fieldByName(u"TESTO"_s).asString());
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
    ui->txtSMS->clear();
}

void TfrmInvioSMS::btnInviaClick()
{
    TSkebbyGateway gateway([this](const rovenzia::settings::Key &key) { return m_context.setting(key); });
    gateway.setTimeouts(m_connectTimeout, m_totalTimeout);
    for (const Recipient &r : recipients())
        gateway.AddRecipient(normalizedNumber(r.value));
    gateway.SetMessageText(textToSend(ui->txtSMS->toPlainText()));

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
    // Enter inserts no line break in the text. A key that would take the
    // text past 160 characters is refused, as is a character the gateway
    // cannot carry (with a word to the user).
    if (ui && watched == ui->txtSMS && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
        const QString typed = key->text();
        const bool printable = !typed.isEmpty() && std::none_of(typed.begin(), typed.end(), [](QChar c) {
            return c.category() == QChar::Other_Control;
        });
        if (printable && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const QString refused = uncarried(typed);
            if (!refused.isEmpty()) {
                rovenzia::Dialogs::plain(uncarriedMessage(refused), rovenzia::Dialogs::defaultCaption(), this);
                return true;
            }
            const qsizetype after = characters(ui->txtSMS->toPlainText())
                                    - characters(ui->txtSMS->textCursor().selectedText()) + characters(typed);
            if (after > MaxTyped) {
                QApplication::beep();
                return true;
            }
        }
    }
    return SendDialog::eventFilter(watched, event);
}

#include "moc_InvioSmsU.cpp"
