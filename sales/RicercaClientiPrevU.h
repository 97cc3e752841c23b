#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace rovenzia {
class AppContext;
}

// The quote area's customer chooser: every customer, in code order; gives
// back the code of the one chosen, and registers new ones.
class TfrmRicClientiPrev : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmRicClientiPrev(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmRicClientiPrev() override;

    // The chosen customer's code; empty when the window closed without a choice.
    QString CodiceClienteScelto;

protected:
    void reject() override;

private:
    struct Ui;

    void SelezionaCliente();

    // ---- handlers
    void FormCreate();
    void btnNuovoCliClick();
    void btnChiudiClick();

    std::unique_ptr<Ui> ui;
};
