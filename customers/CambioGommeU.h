#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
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

    // Writes the plate into the plate box, which loads it (for the agenda).
    void ImpostaTarga(const QString &targa);

    void CaricaVeicolo(const QString &targa);
    void PulisciDati();
    void CaricaGomme(const QString &targa);
    void AggiornaNoteMontate();
    void AggiornaNoteStock();

    QString TargaCorrente() const { return m_targa; }
    QString CodiceCliente() const { return m_codCliente; }
    int IdTrenoMontate() const { return m_idMontate; }
    int IdTrenoStock() const { return m_idStock; }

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
    void updateAssociaEnabled();
    void apriNota(const QString &field);

    // ---- data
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

    // ---- components (objectName = member name)
    QComboBox *cbTarga = nullptr;
    QPushButton *btnRefresh = nullptr;
    QLineEdit *edTipoMontate = nullptr, *edMarcaMontate = nullptr, *edLarghezzaMontate = nullptr,
              *edAltezzaMontate = nullptr, *edRaggioMontate = nullptr, *edCategoriaMontate = nullptr,
              *edDataMontMontate = nullptr, *edDataSmontMontate = nullptr;
    QLineEdit *battAntSXMontate = nullptr, *battAntDXMontate = nullptr, *battPostSXMontate = nullptr,
              *battPostDXMontate = nullptr;
    QPushButton *btnNoteAntSX = nullptr, *btnNoteAntDX = nullptr, *btnNotePostSX = nullptr, *btnNotePostDX = nullptr;
    QLabel *lblNoteAntSX = nullptr, *lblNoteAntDX = nullptr, *lblNotePostSX = nullptr, *lblNotePostDX = nullptr;
    QPushButton *btnInsertMontate = nullptr, *btnModificaMontate = nullptr, *btnStampaMontate = nullptr;

    QLineEdit *edRagioneSociale = nullptr, *edIndirizzo = nullptr, *edCap = nullptr, *edLocalita = nullptr,
              *edProvincia = nullptr, *edTelefono = nullptr, *edCellulare = nullptr, *edEmail = nullptr;

    QPushButton *btnCambioGomme = nullptr;

    QLineEdit *edDataMontStock = nullptr, *edDataSmontStock = nullptr, *edUbicazioneStock = nullptr,
              *edUbicazione2Stock = nullptr, *edTipoStock = nullptr, *edMarcaStock = nullptr,
              *edLarghezzaStock = nullptr, *edAltezzaStock = nullptr, *edRaggioStock = nullptr,
              *edCategoriaStock = nullptr;
    QLineEdit *battAntSXStock = nullptr, *battAntDXStock = nullptr, *battPostSXStock = nullptr,
              *battPostDXStock = nullptr;
    QLabel *lblNoteStockAntSX = nullptr, *lblNoteStockAntDX = nullptr, *lblNoteStockPostSX = nullptr,
           *lblNoteStockPostDX = nullptr;
    QPushButton *btnInsertStock = nullptr, *btnModificaStock = nullptr, *btnStampaStock = nullptr;
    QPushButton *btnSpostaUsato = nullptr, *btnSmaltimento = nullptr;

    QTabWidget *pcCambioGomme = nullptr;
    QWidget *tsVeicoli = nullptr;
    QWidget *tsGommeCompatibili = nullptr;
    db::DataSetGrid *gridVeicoliCliente = nullptr;
    db::DataSetGrid *DBAdvGrid1 = nullptr;
    QPushButton *btnAssociaGomme = nullptr;

private:
    void buildUi();
    void FormCreate();
    void riempiTarghe();
    void scriviTarga(const QString &text);
    void targaDigitata(const QString &text);
    QString completa(const QString &text) const;
    void dateMovimenti(int idTreno, QLineEdit *mont, QLineEdit *smont);
    void aggiornaNote(db::DataSet *set, QLabel *const markers[4], QLineEdit *const depths[4]);
    void nuovoTreno(bool stock);
    void modificaTreno(bool stock);
    void stampaTreno(bool stock);
    void stampaEtichette(int idTreno);
    void procedura(db::StoredProc *proc, const QString &question, const QString &caption);
    void postaSeInModifica();

    db::FieldBinder *m_montateBinder = nullptr;
    db::FieldBinder *m_stockBinder = nullptr;
    db::FieldBinder *m_clienteBinder = nullptr;
    QStandardItemModel *m_targhe = nullptr;
    QString m_targa;
    QString m_codCliente;
    QString m_ultimaDigitata;
    int m_idMontate = -1;
    int m_idStock = -1;
    bool m_autoEditMontate = false; // notes of the mounted set are editable
};
