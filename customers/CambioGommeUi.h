#pragma once

#include "customers/CambioGommeU.h"

#include <array>

class QDialog;
class QStandardItemModel;

// The change-over window's controls. The wheel arrays run front left, front
// right, rear left, rear right.
struct TfrmCambioGomme::Ui
{
    // The boxes of one set's data.
    struct SetBoxes
    {
        QLineEdit *type = nullptr, *brand = nullptr, *width = nullptr, *aspectRatio = nullptr, *rim = nullptr,
                  *category = nullptr;
        std::array<QLineEdit *, 4> depths{};
    };

    // " DATI VEICOLO ": the plate and the mounted set.
    QGroupBox *vehiclePanel = nullptr;
    QComboBox *cbTarga = nullptr;
    QStandardItemModel *plates = nullptr; // the plate box's list: plate and customer
    QPushButton *btnRefresh = nullptr;
    SetBoxes mounted;
    QLineEdit *mountedOn = nullptr, *mountedRemovedOn = nullptr;
    std::array<QPushButton *, 4> noteButtons{};   // btnNoteAntSX ...
    std::array<QLabel *, 4> mountedNoteMarkers{}; // lblNoteAntSX ...
    QPushButton *btnInsertMontate = nullptr, *btnModificaMontate = nullptr, *btnStampaMontate = nullptr;

    // "DATI CLIENTE"
    QGroupBox *customerPanel = nullptr;
    QLineEdit *companyName = nullptr, *address = nullptr, *postCode = nullptr, *town = nullptr, *province = nullptr,
              *phone = nullptr, *mobile = nullptr, *email = nullptr;

    QPushButton *btnCambioGomme = nullptr;

    // " A STOCK ": the stored set.
    QGroupBox *stockPanel = nullptr;
    SetBoxes stored;
    QLineEdit *storedMountedOn = nullptr, *storedRemovedOn = nullptr, *storedLocation = nullptr,
              *storedLocation2 = nullptr;
    std::array<QLabel *, 4> storedNoteMarkers{}; // lblNoteStockAntSX ...
    QPushButton *btnInsertStock = nullptr, *btnModificaStock = nullptr, *btnStampaStock = nullptr;
    QPushButton *btnSpostaUsato = nullptr, *btnSmaltimento = nullptr;

    // The customer's vehicles and the compatible free sets.
    QTabWidget *pcCambioGomme = nullptr;
    QWidget *tsVeicoli = nullptr;
    QWidget *tsGommeCompatibili = nullptr;
    db::DataSetGrid *gridVeicoliCliente = nullptr;
    db::DataSetGrid *DBAdvGrid1 = nullptr;
    QPushButton *btnAssociaGomme = nullptr;

    // Builds every control into `window`; the grids show `vehicles` and `compatibleSets`.
    void build(QDialog *window, db::DataSet *vehicles, db::DataSet *compatibleSets);

private:
    // The boxes of a set's type, brand, size and category, objectNames
    // "ed<what><suffix>"; no depths yet.
    static SetBoxes setBoxes(QWidget *panel, const QString &suffix);
    void buildPlateBox(QWidget *window);
    void buildVehiclePanel(QWidget *window);
    void layOutVehiclePanel();
    void buildCustomerPanel(QWidget *window);
    void buildChangeButton(QWidget *window);
    void buildStockPanel(QWidget *window);
    void layOutStockPanel();
    void buildTabs(QWidget *window, db::DataSet *vehicles, db::DataSet *compatibleSets);
    void arrange(QDialog *window);
};
