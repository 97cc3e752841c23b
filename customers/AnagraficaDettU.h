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

    // ---- handlers
    void btnOkClick();
    void btnCancelClick();
    void btnRefreshClick();
    void dsClientiStateChange();

    // ---- data
    db::DataSet *tbClienti = nullptr;

    // ---- components (objectName = member name)
    QLineEdit *teCodiceCliente = nullptr;
    QPushButton *btnRefresh = nullptr;
    QLineEdit *teRagSociale = nullptr;
    QLineEdit *teNome = nullptr;
    QLineEdit *teNomeBreve = nullptr;
    QLineEdit *teIndirizzo = nullptr;
    QLineEdit *teCap = nullptr;
    QLineEdit *teLocalita = nullptr;
    QLineEdit *teProvincia = nullptr;
    QLineEdit *teCF = nullptr;
    QLineEdit *tePIva = nullptr;
    QLineEdit *teTelefono = nullptr;
    QLineEdit *teCellulare = nullptr;
    QLineEdit *teEmail = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnOk = nullptr;

    // The code proposed after the last code handed out: n + 1, padded with
    // zeros to five digits, never cut ("" or null counts as 0).
    static QString proposedCode(const QVariant &lastCode);

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();

    db::FieldBinder *m_binder = nullptr;
    QString m_savedCode;
    bool m_notFound = false;
    rovenzia::customerdata::NewCustomerCode m_newCode;
};
