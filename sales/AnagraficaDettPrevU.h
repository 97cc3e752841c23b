#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace rovenzia {
class AppContext;
class CustomerForm;
} // namespace rovenzia

// The quote area's quick customer window: registers a new customer with the
// next free code.
class TfrmAnagraficaDettPrev : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmAnagraficaDettPrev(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmAnagraficaDettPrev() override;

    // An empty code starts a new customer.
    void ApriCliente(const QString &code);
    // The code the customer was saved with (after OK).
    QString savedCode() const { return m_savedCode; }

    // Looks the postal code up in COMUNI and fills town and province.
    void CercaComune();

protected:
    void reject() override;

private:
    void btnRefreshClick();
    void dsClientiStateChange();
    void btnOkClick();
    void btnCancelClick();

    std::unique_ptr<rovenzia::CustomerForm> ui;
    QString m_savedCode;
};
