/*
 * Declares the Ui struct that TfrmRicercaMagazzino keeps through its unique_ptr: one constructor
 * builds every widget, and the dialog's handlers reach them through these public pointers. The Qt
 * and database widget types are only forward-declared, so including this header does not pull in
 * their headers.
 */
#pragma once

#include "sales/RicercaMagazzinoU.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;
class LookupComboBox;

namespace db {
class DataSet;
class DataSetGrid;
} // namespace db

namespace rovenzia {
class ListWindow;
}

// The warehouse search's widgets and datasets (objectName = member name).
struct TfrmRicercaMagazzino::Ui
{
    // Builds all the widgets at once; the pointers below stay null only until it returns.
    Ui(TfrmRicercaMagazzino *window, rovenzia::AppContext &context);

    rovenzia::ListWindow *frame = nullptr; // qryMagazzino and ELIMINA_ARTICOLO_MAGAZZINO
    // Taken from frame->list(), so it is the dataset that the frame and its delete procedure work
    // on.
    db::DataSet *qryMagazzino = nullptr;

    QGroupBox *gbParametri = nullptr;
    QLineEdit *teCodArticolo = nullptr;
    QLineEdit *teRicercaLibera = nullptr;
    LookupComboBox *cbTipoGomme = nullptr;
    QGroupBox *cbKitSoloGomme = nullptr;
    QButtonGroup *cbKitSoloGommeButtons = nullptr; // ids 0 "Tutto", 1 "Kit", 2 "Solo gomme"
    QCheckBox *cbGiacenzaPos = nullptr;
    LookupComboBox *cbMarca = nullptr;
    LookupComboBox *cbLarghezza = nullptr;
    LookupComboBox *cbAltezza = nullptr;
    LookupComboBox *cbRaggio = nullptr;
    QLineEdit *teUbiDa = nullptr;
    QLineEdit *teUbiA = nullptr;
    QPushButton *btnCerca = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnNuovo = nullptr;
    QPushButton *btnModifica = nullptr;
    QPushButton *btnElimina = nullptr;
    QPushButton *cxButton1 = nullptr;
    db::DataSetGrid *DBAdvGrid1 = nullptr;

private:
    // Called only from the constructor: filterLayout and buttonLayout place widgets that the two
    // build functions before them create.
    void buildFilterBoxes(rovenzia::AppContext &context);
    void buildKitChoice();
    QLayout *filterLayout();
    QLayout *buttonLayout();
    void buildGrid();
};
