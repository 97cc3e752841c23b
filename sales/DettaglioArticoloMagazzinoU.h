#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class LookupComboBox;

namespace db {
class DataSet;
class FieldBinder;
} // namespace db

namespace rovenzia {
class AppContext;
}

// One warehouse article of G_MAGAZZINO: creates a new one or edits an
// existing one. Only administrators may save; the window refuses anyone else
// whatever way it is driven.
class TfrmDettaglioArticoloMagazzino : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmDettaglioArticoloMagazzino(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmDettaglioArticoloMagazzino() override;

    // Loads the article with this key, or starts a new one for -1. An
    // article that is no longer there (deleted at another workstation) is
    // reported, and the window then ends with Cancel without being shown.
    void ApriArticolo(int articleId);
    // False after ApriArticolo found no article.
    bool articleFound() const { return !m_notFound; }

    int exec() override;

    // Checks and posts; false (after telling the user) when refused.
    bool SalvaArticolo();

    // ---- handlers
    void btnOkClick();
    void btnAnnullaClick();

    // ---- data
    db::DataSet *dtDettaglioMagazzino = nullptr;

    // ---- components (objectName = member name)
    QLineEdit *teCodice = nullptr;
    QLineEdit *teCodRicerca = nullptr;
    QLineEdit *teDescrizione = nullptr;
    QLineEdit *teGiacenza = nullptr;
    QLineEdit *tePrezzoListino = nullptr;
    LookupComboBox *cbLarghezza = nullptr;
    LookupComboBox *cbAltezza = nullptr;
    LookupComboBox *cbRaggio = nullptr;
    LookupComboBox *cbTipoGomme = nullptr;
    LookupComboBox *cbMarche = nullptr;
    LookupComboBox *cbCategoria = nullptr;
    QLineEdit *teUbicazione = nullptr;
    QCheckBox *cbRinforzato = nullptr;
    QGroupBox *cbKitSoloGomme = nullptr;
    QButtonGroup *cbKitSoloGommeButtons = nullptr; // ids 0 "Kit" ('S'), 1 "Solo gomme" ('N')
    QPushButton *btnOk = nullptr;
    QPushButton *btnAnnulla = nullptr;

protected:
    // "Chiudi" and Escape discard a pending edit; the close box asks first.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void showKitChoice();
    void FormCloseQuery(QCloseEvent *event);

    db::FieldBinder *m_binder = nullptr;
    bool m_notFound = false;
};
