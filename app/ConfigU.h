#pragma once

#include "database/DataSet.h"
#include "database/Database.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimeEdit;
class QToolBar;
class QWidget;

namespace db {
class DataSetModel;
class FieldBinder;
} // namespace db

namespace rovenzia {
class AppContext;
}

// The configuration window: a view over the application context, which holds
// the connection, the company row, the lookup datasets and the users.
//
// Creating the window builds its widgets; it does not touch printers,
// settings or the database. The start-up then calls FormCreate(), which lists
// printers and templates, loads the settings and connects.
class TfrmConfig : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConfig(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmConfig() override;

    rovenzia::AppContext &context() const { return m_context; }

    // ---- the context's datasets under the names of the window's components.
    db::DataSet *tbConfig = nullptr;                // CONFIG, the company row
    db::DataSet *tbMarche = nullptr;                // MARCHE
    db::DataSet *tbLarghezze = nullptr;             // LARGHEZZA
    db::DataSet *tbAltezze = nullptr;               // ALTEZZA
    db::DataSet *tbRaggio = nullptr;                // RAGGIO
    db::DataSet *tbCategorie = nullptr;             // CATEGORIA
    db::DataSet *tbNumeratoreClienti = nullptr;     // NUMERATORE_CLIENTI
    db::DataSet *tbNumeratoreClientiPrev = nullptr; // G_NUMERATORE_CLIENTI
    db::DataSet *tbUtenti = nullptr;                // G_UTENTI
    db::DataSet *tbTipiGomme = nullptr;             // TIPI_GOMME

    // Data sources by their names: the same datasets. A lookup list built over
    // one of these follows the order chosen by a header click here, since the
    // order lives in the dataset's SQL and the dataset reopens with it.
    db::DataSet *dsConfig = nullptr;
    db::DataSet *dsMarche = nullptr;
    db::DataSet *dsLarghezze = nullptr;
    db::DataSet *dsAltezze = nullptr;
    db::DataSet *dsRaggio = nullptr;
    db::DataSet *dsCategorie = nullptr;
    db::DataSet *dsNumeratoreClienti = nullptr;
    db::DataSet *dsNumeratoreClientiPrev = nullptr;
    db::DataSet *dsUtenti = nullptr;
    db::DataSet *dsTipiGomme = nullptr;

    QCheckBox *chkStampaEtichetteA4 = nullptr; // ticked: labels on an A4 sheet
    QComboBox *cbTemplate = nullptr;           // text: the raw label template's file name
    QComboBox *cbPrinter = nullptr;
    QCheckBox *cbDebugPrint = nullptr;

    bool IsConnected() const;

    // ---- own operations
    void FormCreate(); // printers, templates, LoadSettings, ConnectDatabase
    void LoadSettings();
    void SaveSettings();
    void ConnectDatabase(); // never throws: the outcome shows in lblConnDB/edErrors
    void OpenTables();
    void CloseTables();
    db::DataSet *ActiveDataSet() const;
    void ShowLogo();

    // ---- the window's components (objectName = member name)
    QGroupBox *gbDatabase = nullptr;
    QPushButton *btnConnect = nullptr;
    QPushButton *btnImport = nullptr;
    QLineEdit *edDatasource = nullptr;
    QLineEdit *edCatalog = nullptr;
    QLineEdit *edUsername = nullptr;
    QLineEdit *edPassword = nullptr;
    QLabel *lblConnDB = nullptr;
    QLineEdit *edErrors = nullptr;

    QTabWidget *pgcConfigurazione = nullptr;
    QWidget *tsAzienda = nullptr;
    QWidget *tbsMarche = nullptr;
    QWidget *tbsLarghezza = nullptr;
    QWidget *tbsAltezze = nullptr;
    QWidget *tbsRaggio = nullptr;
    QWidget *tbsCategorie = nullptr;
    QWidget *tsPreferenzeStampa = nullptr;
    QWidget *tsAgenda = nullptr;
    QWidget *tsMailingSMS = nullptr;
    QWidget *tbsNumeratoreClientiPrev = nullptr;
    QWidget *tsUtenti = nullptr;

    QLineEdit *edRagSoc = nullptr;
    QLineEdit *edIndirizzo = nullptr;
    QLineEdit *edLocalita = nullptr;
    QLineEdit *edCap = nullptr;
    QLineEdit *edProv = nullptr;
    QLineEdit *edTelefono = nullptr;
    QLineEdit *edFax = nullptr;
    QLineEdit *edEmail = nullptr;
    QLineEdit *edSitoWeb = nullptr;
    QLabel *edLogo = nullptr;
    QCheckBox *cbUseLogin = nullptr;

    QTableView *gridMarche = nullptr;
    QTableView *gridLarghezze = nullptr;
    QTableView *gridAltezze = nullptr;
    QTableView *gridRaggio = nullptr;
    QTableView *gridCategoria = nullptr;
    QTableView *DBAdvGrid1 = nullptr;
    QLineEdit *edUltimoNumero = nullptr;

    QCheckBox *cbLun = nullptr, *cbMar = nullptr, *cbMer = nullptr, *cbGio = nullptr, *cbVen = nullptr,
              *cbSab = nullptr, *cbDom = nullptr;
    QTimeEdit *teStart = nullptr;
    QTimeEdit *teEnd = nullptr;

    QLineEdit *teServerSMTP = nullptr;
    QLineEdit *tePortaSMTP = nullptr;
    QLineEdit *teUsernameSMTP = nullptr;
    QLineEdit *tePasswordSMTP = nullptr;
    QLineEdit *teMittenteSMTP = nullptr;
    QLineEdit *teNomeMittenteSMTP = nullptr;
    QLineEdit *teServerSMS = nullptr;
    QLineEdit *teUsernameSMS = nullptr;
    QLineEdit *tePasswordSMS = nullptr;
    QGroupBox *cbTipoSMS = nullptr;
    QButtonGroup *smsKindButtons = nullptr;
    QLineEdit *teNumeroMittenteSMS = nullptr;
    QLineEdit *teNomeMittenteSMS = nullptr;
    QPushButton *btnTestSMS = nullptr;
    QPushButton *btnCredito = nullptr;

    QToolBar *paNavigator = nullptr;
    QAction *DataSetFirst1 = nullptr, *DataSetPrior1 = nullptr, *DataSetNext1 = nullptr, *DataSetLast1 = nullptr,
            *DataSetInsert1 = nullptr, *DataSetEdit1 = nullptr, *DataSetDelete1 = nullptr, *DataSetRefresh1 = nullptr,
            *Registra = nullptr, *DataSetCancel1 = nullptr;
    QPushButton *btnEsci = nullptr;
    QPushButton *btnRegistra = nullptr;
    QPushButton *btnAnnulla = nullptr;

    // ---- handlers
    void btnConnectClick();
    void chkStampaEtichetteA4Click();
    void btnTestSMSClick();
    void btnCreditoClick();
    void btnImportClick();
    void pgcConfigurazioneChange();
    void DataSetInsert1Execute();
    void DataSetInsert1Update();
    // Header click on a lookup grid: orders its query by the clicked column.
    void gridCanSort(QTableView *grid, int column);
    void edLogoClick();
    void btnEsciClick();

    // The number the SMS "Test" button sends to.
    static QString testSmsNumber();

    // ---- set-up
    // The folder where "firebird.conf" marks an installation with the default
    // database file (the program's folder unless set).
    void setProgramFolder(const QString &folder);
    // The dataset the record toolbar acts on: the focused data-aware
    // control's on the tab shown, else the tab's own.
    db::DataSet *navigatorDataSet() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showConnectionState(bool connected, const QString &message);

    rovenzia::AppContext &m_context;
    struct Private;
    std::unique_ptr<Private> d;
};
