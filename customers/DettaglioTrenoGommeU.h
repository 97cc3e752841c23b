#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace db {
class DataSet;
class FieldBinder;
class StoredProc;
} // namespace db

namespace rovenzia {
class AppContext;
}

namespace customers {
enum class TyreSetClash;
}

// One tyre set of GOMME: creates a new set or edits an existing one, keeps a
// vehicle's sets consistent (one per mounted/stored state, one per tyre
// type), prints the set's labels, and moves it to used stock or disposes of
// it through the database procedures.
//
// A caller creates the window, gives the presets, calls CaricaTreno once,
// shows it modally and reads IdTreno.
class TfrmDettaglioTrenoGomme : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmDettaglioTrenoGomme(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmDettaglioTrenoGomme() override;

    // Presets for a new set; an empty one is not applied.
    void ImpostaTarga(const QString &plate);
    void ImpostaTipoGomme(const QString &code);
    void ImpostaLarghezza(const QString &code);
    void ImpostaAltezza(const QString &code);
    void ImpostaRaggio(const QString &code);
    void ImpostaCategoria(const QString &code);
    // A new set is a stored set (true) or a mounted one (false).
    void ImpostaModoStock(bool stock);

    // Loads the set of that key, or starts a new one for -1.
    void CaricaTreno(int tyreSetId);
    // The key of the set: the one given to CaricaTreno (-1 for a new set)
    // until OK succeeds, then the key of the saved set, for a new set the key
    // the database assigned to it.
    int IdTreno() const { return m_tyreSetId; }

    // Runs the required-field and per-plate checks and posts a pending edit.
    // False when a check refused (its message has been shown); database
    // errors are thrown.
    bool ValidaESalva();

    // Which positions get a raw label, in the order ANT_SX, ANT_DX, POST_SX, POST_DX.
    bool isSelected(int position) const { return m_selected.at(static_cast<std::size_t>(position)); }
    void StampaEtichetteSelezionate(int tyreSetId);

    // A depth below 3 is shown in red (the exact value; empty counts as 0).
    static bool isTreadLow(const QVariant &value);

public slots:
    // Title-bar close and Escape: a pending edit asks first.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Ui;

    void bindData();
    void connectHandlers();
    void showKit();
    void colourDepth(QDoubleSpinBox *spin);
    void colourAllDepths();
    void enableStockControls(bool on);
    bool lookupIsChosen(const QComboBox *combo) const;
    int countTyres(customers::TyreSetClash clash, const QVariantMap &params);
    // True when another workstation moved, re-typed or deleted the loaded set
    // since it was read; `deleted` tells which.
    bool changedElsewhere(bool &deleted);
    // Reads the set again and puts back what the user changed in it.
    void reloadKeepingEdits();
    void runProcedure(db::StoredProc *proc, const QString &question, const QString &caption);

    // ---- handlers
    void btnOkClick();
    void btnAnnullaClick();
    void btnStampaClick();
    void btnSpostaUsatoClick();
    void btnSmaltimentoClick();
    void imgAutoTopDblClick();
    void AggiornaIndicatoriNote();
    void DisegnaSelezioni();
    void openNoteEditor(const QString &field);

    std::unique_ptr<Ui> ui;

    // ---- data (objectName = member name)
    db::DataSet *dtDettaglioGomme = nullptr;
    db::DataSet *qryCalc = nullptr;
    db::StoredProc *spSpostaUsato = nullptr;
    db::StoredProc *spSmaltisciGomme = nullptr;

    db::FieldBinder *m_binder = nullptr;
    std::array<bool, 4> m_selected{true, true, true, true};
    int m_tyreSetId = -1;
    QString m_plate, m_tyreType, m_width, m_aspectRatio, m_rim, m_category;
    bool m_stockMode = false;
    bool m_closing = false;
};
