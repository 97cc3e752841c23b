#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QPushButton;

namespace db {
class DataSet;
class DataSetGrid;
} // namespace db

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

    void SelezionaCliente();

    // ---- handlers
    void FormCreate();
    void btnNuovoCliClick();
    void btnChiudiClick();

    // ---- data
    db::DataSet *tbClientiPrev = nullptr;

    // ---- components (objectName = member name)
    db::DataSetGrid *DBAdvGrid1 = nullptr;
    QPushButton *btnNuovoCli = nullptr;
    QPushButton *btSeleziona = nullptr;
    QPushButton *btnChiudi = nullptr;

protected:
    void reject() override;
};
