#pragma once

#include "core/CustomerRegistry.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
class FieldBinder;
} // namespace db

namespace rovenzia {
class AppContext;
}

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

    // Looks the postal code up in COMUNI and fills town and province.
    void CercaComune();

    // ---- handlers
    void btnRefreshClick();
    void dsClientiStateChange();
    void btnOkClick();
    void btnCancelClick();

    // ---- data
    db::DataSet *tbClienti = nullptr;

    // ---- components (objectName = member name)
    QLineEdit *teCodiceCliente = nullptr;
    QPushButton *btnRefresh = nullptr;
    QLineEdit *teRagSociale = nullptr;
    QLineEdit *teNome = nullptr;
    QLineEdit *teIndirizzo = nullptr;
    QLineEdit *teCap = nullptr;
    QLineEdit *teLocalita = nullptr;
    QLineEdit *teProvincia = nullptr;
    QLineEdit *teCF = nullptr;
    QLineEdit *tePIva = nullptr;
    QLineEdit *teTelefono = nullptr;
    QLineEdit *teCellulare = nullptr;
    QLineEdit *teEmail = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::FieldBinder *m_binder = nullptr;
    rovenzia::customerdata::NewCustomerCode m_newCode;
};
