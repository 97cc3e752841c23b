#pragma once

#include "core/StockQuery.h"

#include <QString>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QWidget;
class LookupComboBox;

namespace rovenzia {
class AppContext;
}

// The filter boxes that the stock list and the recall search share: customer
// code, company name, plate, tyre type, depot location range, size, and the
// stock/mounted state, with the codes chosen in the four lookup boxes. A
// part of the two windows' private widgets.
class StockFilterBoxes
{
public:
    // The filter buffer: the codes chosen in the four lookup boxes.
    struct LookupBuffer
    {
        QString COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO;
    } cdsLookup;

    // ---- components (objectName = member name)
    QLineEdit *teCodiceCliente = nullptr;
    QLineEdit *teRagioneSociale = nullptr;
    QLineEdit *teTarga = nullptr;
    LookupComboBox *cbTipoGomme = nullptr;
    QLineEdit *teUbiDa = nullptr;
    QLineEdit *teUbiA = nullptr;
    LookupComboBox *cbLarghezza = nullptr;
    LookupComboBox *cbAltezza = nullptr;
    LookupComboBox *cbRaggio = nullptr;
    QGroupBox *cbStockMontate = nullptr;
    QButtonGroup *cbStockMontateButtons = nullptr; // ids 0 "Tutte", 1 "A stock", 2 "Montate"

    // Creates the boxes in `parent` and lays them out in three rows (codes
    // and name; plate, type and size; locations) in columns 0 to 5 of
    // `grid`, columns 4 and 5 of the third row left free; where the state box
    // goes is the window's.
    void buildFilterBoxes(rovenzia::AppContext &context, QWidget *parent, QGridLayout *grid);
    // The filters as the boxes hold them now. A lookup filter counts when its
    // box shows a choice; it filters by the chosen code, which for a size may
    // differ from the value shown.
    stock::StockFilter filterFromBoxes() const;
    // Empties the boxes and the buffer, state "Tutte".
    void resetFilterBoxes();

private:
    void noteLookupChoice();
};
