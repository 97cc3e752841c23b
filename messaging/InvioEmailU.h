#pragma once

#include "messaging/SendDialog.h"

#include <chrono>
#include <memory>

// Sends one message to every listed address through the configured SMTP
// server: the workshop's own address in To, the customers only in the
// envelope, so none of them sees another's address.
class TfrmInvioEmail : public SendDialog
{
    Q_OBJECT
public:
    explicit TfrmInvioEmail(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmInvioEmail() override;

    // The SMTP waits and the authority the server's certificate is checked
    // against (tests: their own listener's).
    void setSmtpTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);
    void setCaFile(const QString &path) { m_caFile = path; }

protected:
    QString recipientKey(const QString &value) const override { return value.trimmed().toLower(); }

private:
    struct Ui;

    // ---- handlers
    void cdsLookupDESCRIZIONEChange() override;
    void btnTabellaMessaggiClick() override;
    void btnPulisciClick() override;
    void btnInviaClick() override;

    db::DataSet *tbMessaggiEmail = nullptr;
    std::unique_ptr<Ui> ui;
    // Read when the dialog is created; the sender at each send.
    QString m_host;
    int m_port = 25;
    QString m_user;
    QString m_password;
    QString m_caFile;
    std::chrono::milliseconds m_connectTimeout{15'000};
    std::chrono::milliseconds m_totalTimeout{120'000};
};
