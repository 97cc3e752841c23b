#pragma once

#include "customers/VeicoliClienteU.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
class DataSetGrid;
class Database;
class StoredProc;
} // namespace db

// The vehicles window's datasets and widgets: the vehicle on the left, the
// two tyre-set panels on the right. Every component carries its name as
// objectName.
struct TfrmVeicoliCliente::Ui
{
    // One of the two tyre-set panels, read-only: "GOMME MONTATE" over
    // dtGommeMontate or "GOMME A STOCK" over dtGommeStock. Its components'
    // names end in "Montate" or "Stock".
    struct SetPanel
    {
        db::DataSet *data = nullptr;
        QGroupBox *box = nullptr;
        QLineEdit *tyreType = nullptr;
        QLineEdit *brand = nullptr;
        QLineEdit *width = nullptr;
        QLineEdit *aspectRatio = nullptr;
        QLineEdit *rim = nullptr;
        QLineEdit *category = nullptr;
        QLineEdit *location = nullptr;  // stored set only
        QLineEdit *location2 = nullptr; // stored set only
        QLineEdit *teDataMontaggio = nullptr;
        QLineEdit *teDataSmontaggio = nullptr;
        QLineEdit *battAntSX = nullptr;
        QLineEdit *battAntDX = nullptr;
        QLineEdit *battPostSX = nullptr;
        QLineEdit *battPostDX = nullptr;
        QPushButton *btnInsert = nullptr;
        QPushButton *btnModifica = nullptr;
        QPushButton *btnStampa = nullptr;
        QPushButton *btnStampaCertificato = nullptr; // stored set only
    };

    Ui(TfrmVeicoliCliente *window, rovenzia::AppContext &context);
    ~Ui();

    db::DataSet *dtVeicoli = nullptr;
    db::DataSet *qryCalc = nullptr;
    std::unique_ptr<db::StoredProc> spEliminaVeicolo;

    QLineEdit *teCodiceCliente = nullptr;
    QLineEdit *teTarga = nullptr;
    QLineEdit *teMarca = nullptr;
    QLineEdit *teModello = nullptr;
    QComboBox *cbLarghezza = nullptr;
    QComboBox *cbAltezza = nullptr;
    QComboBox *cbRaggio = nullptr;
    QComboBox *cbCategoria = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnNuovo = nullptr;
    QPushButton *btnSalva = nullptr;
    QPushButton *btnElimina = nullptr;
    QPushButton *btnChiudi = nullptr;
    db::DataSetGrid *gridVeicoliCliente = nullptr;

    SetPanel mounted;
    SetPanel stock;

private:
    void createDataSets(db::Database &database);
    QWidget *buildVehicleHalf(rovenzia::AppContext &context);
    void createVehicleControls(QWidget *left);
    void bindVehicle(rovenzia::AppContext &context);
    QLayout *vehicleForm(QWidget *left);
    void buildSetPanel(SetPanel &panel, bool stock);
    void createSetEdits(SetPanel &panel, bool stock);
    QLayout *setFields(SetPanel &panel, bool stock);
    QLayout *wheels(SetPanel &panel);
    QLayout *setButtons(SetPanel &panel, bool stock);
    void bindSet(SetPanel &panel);

    TfrmVeicoliCliente *m_window;
};
