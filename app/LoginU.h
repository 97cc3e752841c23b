#pragma once

#include <QDialog>

#include <memory>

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
    ~TfrmLogin() override;

    // 0 nothing accepted, 1 accepted, 2 the last attempt was refused.
    int LoginResult = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Ui;

    void FormCreate();
    // Throws rovenzia::Error when the credentials are refused.
    void btnLoginClick();
    void btnCancelClick();

    rovenzia::AppContext &m_context;
    std::unique_ptr<Ui> ui;
};
