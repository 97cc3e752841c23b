#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
class DataSetGrid;
class FieldBinder;
class StoredProc;
} // namespace db

namespace rovenzia {
class AppContext;
}

// The vehicles of one customer, with the tyre set mounted on and the set
// stored for the chosen vehicle.
class TfrmVeicoliCliente : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmVeicoliCliente(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmVeicoliCliente() override;

    // The only entry point: the customer whose vehicles are shown.
    void CaricaVeicoli(const QString &customerCode);
    // Shows the mounted and stored sets of a plate (empty: clears the panels).
    void CaricaGomme(const QString &plate);
    void PulisciGomme();
    void ColoraBattistrade();

    // Saves the vehicle being edited or entered; false when a check refused it
    // (its message has been shown). Database errors are thrown.
    bool saveVehicle();
    // "Salva veicolo"'s checks, run before every post of the vehicle.
    bool vehicleIsValid();

    // Red below 3 after rounding to a whole number, halves to the even one.
    static bool isTreadLow(const QVariant &value);

    QString currentPlate() const { return m_currentPlate; }
    int mountedSetId() const { return m_mountedSetId; }
    int storedSetId() const { return m_storedSetId; }

    // ---- handlers
    void btnResetClick();
    void btnNuovoClick();
    void btnSalvaClick();
    void btnEliminaClick();
    void btnChiudiClick();
    void btnInsertMontateClick();
    void btnInsertStockClick();
    void btnModificaMontateClick();
    void btnModificaStockClick();
    void btnStampaMontateClick();
    void btnStampaStockClick();
    void btnStampaCertificatoClick();
    void dsVeicoliStateChange();

    // ---- data
    db::DataSet *dtVeicoli = nullptr;
    db::DataSet *dtGommeMontate = nullptr;
    db::DataSet *dtGommeStock = nullptr;
    db::DataSet *qryCalc = nullptr;
    db::StoredProc *spEliminaVeicolo = nullptr;

    // ---- components (objectName = member name)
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

    QGroupBox *gbGommeMontate = nullptr;
    QLineEdit *teTipoMontate = nullptr;
    QLineEdit *teMarcaMontate = nullptr;
    QLineEdit *teLarghezzaMontate = nullptr;
    QLineEdit *teAltezzaMontate = nullptr;
    QLineEdit *teRaggioMontate = nullptr;
    QLineEdit *teCategoriaMontate = nullptr;
    QLineEdit *teDataMontaggioMontate = nullptr;
    QLineEdit *teDataSmontaggioMontate = nullptr;
    QLineEdit *battAntSXMontate = nullptr;
    QLineEdit *battAntDXMontate = nullptr;
    QLineEdit *battPostSXMontate = nullptr;
    QLineEdit *battPostDXMontate = nullptr;
    QPushButton *btnInsertMontate = nullptr;
    QPushButton *btnModificaMontate = nullptr;
    QPushButton *btnStampaMontate = nullptr;

    QGroupBox *gbGommeStock = nullptr;
    QLineEdit *teTipoStock = nullptr;
    QLineEdit *teMarcaStock = nullptr;
    QLineEdit *teLarghezzaStock = nullptr;
    QLineEdit *teAltezzaStock = nullptr;
    QLineEdit *teRaggioStock = nullptr;
    QLineEdit *teCategoriaStock = nullptr;
    QLineEdit *teUbicazioneStock = nullptr;
    QLineEdit *teUbicazione2Stock = nullptr;
    QLineEdit *teDataMontaggioStock = nullptr;
    QLineEdit *teDataSmontaggioStock = nullptr;
    QLineEdit *battAntSXStock = nullptr;
    QLineEdit *battAntDXStock = nullptr;
    QLineEdit *battPostSXStock = nullptr;
    QLineEdit *battPostDXStock = nullptr;
    QPushButton *btnInsertStock = nullptr;
    QPushButton *btnModificaStock = nullptr;
    QPushButton *btnStampaStock = nullptr;
    QPushButton *btnStampaCertificato = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void FormCreate();
    QGroupBox *buildSetPanel(bool stock);
    void ColoraBattistrada(QLineEdit *edit, db::DataSet *dataSet, const QString &field);
    void loadMovementDates();
    void enableSetButtons();
    void newTyreSet(bool stock);
    void editTyreSet(bool stock);
    void printSetLabels(bool stock);
    // Asks about a pending edit; true when the window may close.
    bool canClose();

    db::FieldBinder *m_binder = nullptr;
    db::FieldBinder *m_mountedBinder = nullptr;
    db::FieldBinder *m_binderStock = nullptr;
    QString m_customerCode;
    QString m_currentPlate;
    int m_mountedSetId = -1;
    int m_storedSetId = -1;
};
