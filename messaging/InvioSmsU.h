#pragma once

#include "messaging/SendDialog.h"

#include <chrono>

class QLabel;
class QPlainTextEdit;

// Sends one text to every listed mobile number through the SMS gateway.
class TfrmInvioSMS : public SendDialog
{
    Q_OBJECT
public:
    explicit TfrmInvioSMS(rovenzia::AppContext &context, QWidget *parent = nullptr);

    // The number as the gateway gets it: blanks removed and the country code
    // 39 in front; a number that already starts with +39 or 0039 keeps its
    // own, written 39.
    static QString normalizedNumber(const QString &number);
    // The text as sent: every line break one blank.
    static QString textToSend(const QString &boxText);

    // The gateway's waits (tests shorten them).
    void setGatewayTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);

    // ---- handlers
    void txtSMSPropertiesChange();
    void cdsLookupDESCRIZIONEChange() override;
    void btnTabellaMessaggiClick() override;
    void btnPulisciClick() override;
    void btnInviaClick() override;

    // ---- data and components (objectName = member name)
    db::DataSet *tbMessaggiSMS = nullptr;
    QPlainTextEdit *txtSMS = nullptr;
    QLabel *lblCharLeft = nullptr;

protected:
    QString recipientKey(const QString &value) const override { return normalizedNumber(value.trimmed()); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AggiornaContatore();

    bool m_limiting = false;
    std::chrono::milliseconds m_connectTimeout{10'000};
    std::chrono::milliseconds m_totalTimeout{90'000};
};
