#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace db {
class DataSet;
class DataSetGrid;
class FieldBinder;
class StoredProc;
} // namespace db

namespace rovenzia {
class AppContext;
}

// The counter screen of the seasonal change-over: pick a plate, see its
// customer, the customer's vehicles, the mounted and the stored tyre set, and
// swap them (CAMBIA_GOMME); then the labels of the removed set, the custody
// certificate, and the removed set in the tyre-set editor. Also creates and
// edits both sets, attaches a compatible free stock set, and moves the stored
// set to used stock or disposes of it.
class TfrmCambioGomme : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmCambioGomme(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmCambioGomme() override;

    // The close box and Esc: a confirmed note is saved first.
    void reject() override;

    // Writes the plate into the plate box, which loads it (for the agenda).
    void ImpostaTarga(const QString &plate);

    QString currentPlate() const { return m_plate; }
    QString customerCode() const { return m_customerCode; }
    int mountedSetId() const { return m_mountedSetId; }
    int storedSetId() const { return m_storedSetId; }

private:
    struct Ui;

    void createDataSets();
    void bindData();
    void connectHandlers();
    void FormCreate();

    void CaricaVeicolo(const QString &plate);
    void PulisciDati();
    void CaricaGomme(const QString &plate);
    void AggiornaNoteMontate();
    void AggiornaNoteStock();

    // ---- handlers (each may throw; the buttons run them under the error handler)
    void cbTargaChange();
    void btnRefreshClick();
    void gridVeicoliClienteDblClick();
    void btnCambioGommeClick();
    void btnInsertMontateClick();
    void btnInsertStockClick();
    void btnModificaMontateClick();
    void btnModificaStockClick();
    void btnStampaMontateClick();
    void btnStampaStockClick();
    void btnSpostaUsatoClick();
    void btnSmaltimentoClick();
    void btnAssociaGommeClick();
    void updateAttachEnabled();
    void openNoteEditor(const QString &field);

    void fillPlates();
    void setPlateText(const QString &text);
    void plateTyped(const QString &text);
    QString completePlate(const QString &text) const;
    void showMovementDates(int tyreSetId, QLineEdit *mountedOn, QLineEdit *removedOn);
    void updateNoteMarkers(db::DataSet *set, const std::array<QLabel *, 4> &markers,
                           const std::array<QLineEdit *, 4> &depths);
    void newTyreSet(bool stock);
    void editTyreSet(bool stock);
    void printSetLabels(bool stock);
    void printTyreSetLabels(int tyreSetId);
    void runProcedure(db::StoredProc *proc, const QString &question, const QString &caption);
    void postPendingEdits();

    std::unique_ptr<Ui> ui;

    // ---- data (objectName = member name)
    db::DataSet *qryVeicoli = nullptr;
    db::DataSet *qryVeicoliCliente = nullptr;
    db::DataSet *dtDatiCliente = nullptr;
    db::DataSet *dtGommeMontate = nullptr;
    db::DataSet *dtGommeStock = nullptr;
    db::DataSet *qryGommeCompatibili = nullptr;
    db::DataSet *qryCalc = nullptr;
    db::StoredProc *spCambiaGomme = nullptr;
    db::StoredProc *spAssociaGomme = nullptr;
    db::StoredProc *spSpostaUsato = nullptr;
    db::StoredProc *spSmaltisciGomme = nullptr;

    db::FieldBinder *m_mountedBinder = nullptr;
    db::FieldBinder *m_stockBinder = nullptr;
    db::FieldBinder *m_customerBinder = nullptr;
    QString m_plate;
    QString m_customerCode;
    QString m_lastTyped;
    int m_mountedSetId = -1;
    int m_storedSetId = -1;
    bool m_autoEditMounted = false; // notes of the mounted set are editable
};
