/*
 * Declares the pointers of the customer search window: a list frame, two datasets, the filter
 * inputs, the action buttons and the results grid, each with its member name as objectName. Every
 * pointer starts null. The constructor takes the window and the application context, and the
 * private steps split the building into datasets, filter panel, list buttons and grid.
 */
#pragma once

#include "customers/AnagraficaRicU.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
class DataSetGrid;
} // namespace db

namespace rovenzia {
class ListWindow;
}

// The customer search's widgets and datasets (objectName = member name).
struct TfrmAnagraficaRic::Ui
{
    Ui(TfrmAnagraficaRic *window, rovenzia::AppContext &context);

    rovenzia::ListWindow *frame = nullptr; // qryClienti
    db::DataSet *qryClienti = nullptr;
    db::DataSet *tbTipiGomme = nullptr;

    QGroupBox *gbParametri = nullptr;
    QLineEdit *teCodiceCliente = nullptr;
    QLineEdit *teRagioneSociale = nullptr;
    QLineEdit *teIndirizzo = nullptr;
    QLineEdit *teLocalita = nullptr;
    QLineEdit *teTarga = nullptr;
    QComboBox *cbTipoGomme = nullptr;
    QPushButton *btnCerca = nullptr;
    QPushButton *btnReset = nullptr;
    QLabel *imgLogo = nullptr;
    QPushButton *btnNuovoCli = nullptr;
    QPushButton *btnModifica = nullptr;
    QPushButton *btnElimina = nullptr;
    QPushButton *cxButton1 = nullptr;
    QPushButton *bbSeleziona = nullptr;
    db::DataSetGrid *gridClienti = nullptr;

private:
    // Only the dataset step needs the context. listButtons hands back its layout for the caller to
    // place, and buildGrid takes no argument, so it works on members that are already set.
    void buildDataSets(rovenzia::AppContext &context);
    void buildFilterPanel(QWidget *window);
    QLayout *listButtons(QWidget *window);
    void buildGrid();
};
