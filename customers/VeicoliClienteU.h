#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLineEdit;

namespace db {
class DataSet;
}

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

    // Red below 3 after rounding to a whole number, halves to the even one.
    static bool isTreadLow(const QVariant &value);

    QString currentPlate() const { return m_currentPlate; }
    int mountedSetId() const { return m_mountedSetId; }
    int storedSetId() const { return m_storedSetId; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    struct Ui;

    void FormCreate();
    void connectHandlers();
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

    // Saves the vehicle being edited or entered; false when a check refused it
    // (its message has been shown). Database errors are thrown.
    bool saveVehicle();
    // "Salva veicolo"'s checks, run before every post of the vehicle.
    bool vehicleIsValid();
    void ColoraBattistrada(QLineEdit *edit, db::DataSet *dataSet, const QString &field);
    void loadMovementDates();
    void enableSetButtons();
    void newTyreSet(bool stock);
    void editTyreSet(bool stock);
    void printSetLabels(bool stock);
    // Asks about a pending edit; true when the window may close.
    bool canClose();

    std::unique_ptr<Ui> ui;
    QString m_customerCode;
    QString m_currentPlate;
    int m_mountedSetId = -1;
    int m_storedSetId = -1;
};
