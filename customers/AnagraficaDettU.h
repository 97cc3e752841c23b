#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace rovenzia {
class AppContext;
class CustomerForm;
} // namespace rovenzia

// One customer of CLIENTI: edits an existing one or creates a new one with a
// proposed code.
class TfrmAnagraficaDett : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmAnagraficaDett(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmAnagraficaDett() override;

    // An empty code starts a new customer. A code that is not found is
    // reported and the window then ends with Cancel without being shown.
    void ApriCliente(const QString &code);
    // The code the customer was saved with (after OK).
    QString savedCode() const { return m_savedCode; }

    int exec() override;

    // Looks the CAP up in COMUNI and fills town and province.
    void CompletaComuneDaCap();

protected:
    void reject() override;

private:
    void FormCreate();
    void btnOkClick();
    void btnCancelClick();
    void btnRefreshClick();
    void dsClientiStateChange();

    std::unique_ptr<rovenzia::CustomerForm> ui;
    QString m_savedCode;
    bool m_notFound = false;
};
