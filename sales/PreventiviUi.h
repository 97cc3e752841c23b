/*
 * Declares the quote list's widgets and datasets. Only forward declarations are needed, because
 * every member is a pointer. All pointers start null and are set by the constructor in
 * PreventiviUi.cpp, with Qt parents owning the objects. TfrmPreventivi holds the struct through a
 * unique_ptr and reaches the controls only through these members.
 */
#pragma once

#include "sales/PreventiviU.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class LookupComboBox;

namespace db {
class DataSet;
class DataSetGrid;
} // namespace db

namespace rovenzia {
class DatePicker;
class ListWindow;
} // namespace rovenzia

// The quote list's widgets and datasets (objectName = member name).
struct TfrmPreventivi::Ui
{
    Ui(TfrmPreventivi *window, rovenzia::AppContext &context);

    rovenzia::ListWindow *frame = nullptr; // qryPreventivi and ELIMINA_PREVENTIVO
    // This is the frame's own list dataset, not a separate one; every search and delete acts on
    // it.
    db::DataSet *qryPreventivi = nullptr;
    db::DataSet *tbUtenti = nullptr; // code and name of the users for the user box

    QGroupBox *gbParametri = nullptr;
    QLineEdit *teNumPrev = nullptr;
    QLineEdit *teCodiceCliente = nullptr;
    QLineEdit *teRagioneSociale = nullptr;
    // Kept as a member so FormCreate can disable it together with cbUtente.
    QLabel *lblUtente = nullptr;
    LookupComboBox *cbUtente = nullptr;
    rovenzia::DatePicker *teDataDa = nullptr;
    rovenzia::DatePicker *teDataA = nullptr;
    QLineEdit *teTarga = nullptr;
    LookupComboBox *cbLarghezza = nullptr;
    LookupComboBox *cbAltezza = nullptr;
    LookupComboBox *cbRaggio = nullptr;
    LookupComboBox *cbTipoGomme = nullptr;
    QLineEdit *teCodArticolo = nullptr;
    QPushButton *btnCerca = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnApri = nullptr;
    QPushButton *btnNuovo = nullptr;
    QPushButton *btnElimina = nullptr;
    QPushButton *btnChiudi = nullptr;
    // Shows qryPreventivi with the nine columns added in buildGrid.
    db::DataSetGrid *gridClienti = nullptr;

private:
    void buildFilterBoxes(rovenzia::AppContext &context);
    QLayout *filterLayout();
    void buildButtons();
    void buildGrid();
};
