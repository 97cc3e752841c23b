#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace rovenzia {
class AppContext;
}

// The login dialog: a user code and a password, checked by the configuration
// window against the users table. A refused attempt shows the error and keeps
// the dialog open; the gate reads LoginResult once the dialog has closed.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(rovenzia::AppContext &context, QWidget *parent = nullptr);

    // 0 nothing accepted, 1 accepted, 2 the last attempt was refused.
    int LoginResult = 0;

    QLineEdit *edUsername = nullptr;
    QLineEdit *edPassword = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnCancel = nullptr;

    // Throws rovenzia::Error when the credentials are refused.
    void btnLoginClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();

    rovenzia::AppContext &m_context;
};
