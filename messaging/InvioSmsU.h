#pragma once

#include "messaging/SendDialog.h"

#include <chrono>
#include <memory>

// Sends one text to every listed mobile number through the SMS gateway.
class TfrmInvioSMS : public SendDialog
{
    Q_OBJECT
public:
    explicit TfrmInvioSMS(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmInvioSMS() override;

    // The number as the gateway gets it: blanks removed and the country code
    // 39 in front; a number that already starts with +39 or 0039 keeps its
    // own, written 39.
    static QString normalizedNumber(const QString &number);
    // The text as sent: every line break one blank.
    static QString textToSend(const QString &boxText);

    // The gateway's waits (tests shorten them).
    void setGatewayTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);

protected:
    QString recipientKey(const QString &value) const override { return normalizedNumber(value.trimmed()); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Ui;

    // ---- handlers
    void txtSMSPropertiesChange();
    void cdsLookupDESCRIZIONEChange() override;
    void btnTabellaMessaggiClick() override;
    void btnPulisciClick() override;
    void btnInviaClick() override;

    void AggiornaContatore();

    db::DataSet *tbMessaggiSMS = nullptr;
    std::unique_ptr<Ui> ui;

    bool m_limiting = false;
    std::chrono::milliseconds m_connectTimeout{10'000};
    std::chrono::milliseconds m_totalTimeout{90'000};
};
