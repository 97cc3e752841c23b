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

// Reopens a dataset and goes back to the row at the same position.
using db::RefreshDataSet;

// ---- Login state of the run (see TfrmConfig::CheckLogin / ApplyLoginSetting)
extern bool LoginEnabled;  // users must log in
extern bool UserConnected; // a user counts as logged in
extern bool UserIsAdmin;   // the logged-in user is an administrator
extern QString CurrentUser; // code of the logged-in user, or of the last one

// ---- Connection parameters last set by LoadSettings or "Test Connessione"
extern QString DBHost;
extern QString DBName;
extern QString DBUser;
extern QString DBPassword;

// The configuration window; it also holds the one connection, the one
// transaction, the company row, the lookup datasets and the users.
//
// Creating the window builds its widgets and resets the login state; it does
// not touch printers, settings or the database. The start-up then calls
// FormCreate(), which lists printers and templates, loads the settings and
// connects. Tests may instead set the settings ("DatabaseName" = a test file)
// and call LoadSettings() and ConnectDatabase() themselves.
class TfrmConfig : public QDialog
{
    Q_OBJECT
    std::unique_ptr<db::Database> m_ownDatabase; // when no connection was handed in

public:
    // `database` lets a caller hand in its own connection object (not owned,
    // but closed when the window goes); without one the window owns its connection.
    explicit TfrmConfig(QWidget *parent = nullptr, db::Database *database = nullptr);
    ~TfrmConfig() override;

    // ---- shared connection and transaction
    db::Database &IBDatabase;
    db::Transaction &IBTransaction;

    // ---- datasets; the lookup lists of every window use these (the "data
    // sources" are the datasets themselves). They stay open while connected.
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
    db::DataSet *qryLogin = nullptr;                // the credential look-up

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

    // ---- members that other windows read
    QCheckBox *chkStampaEtichetteA4 = nullptr; // ticked: labels on an A4 sheet
    QComboBox *cbTemplate = nullptr;           // text: the raw label template's file name
    QComboBox *cbPrinter = nullptr;
    QCheckBox *cbDebugPrint = nullptr;

    // The chosen label printer, or the empty text when none is chosen.
    QString GetLabelPrinter() const;
    bool IsConnected() const;

    // True when user and password name a user of G_UTENTI; sets the login state.
    bool CheckLogin(const QString &user, const QString &password);
    // Derives the login state from CONFIG.USELOGIN of the company row.
    void ApplyLoginSetting();

    // Stores a password as the users table keeps it (an Argon2id hash).
    static QString HashPassword(const QString &password);
    // True when `password` matches the stored hash.
    static bool VerifyPassword(const QString &stored, const QString &password);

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
    QButtonGroup *cbTipoSMSButtons = nullptr;
    QLineEdit *teNumeroMittenteSMS = nullptr;
    QLineEdit *teNomeMittenteSMS = nullptr;
    QPushButton *btnTestSMS = nullptr;
    QPushButton *btnCredito = nullptr;

    QToolBar *paNavigator = nullptr;
    QAction *DataSetFirst1 = nullptr, *DataSetPrior1 = nullptr, *DataSetNext1 = nullptr, *DataSetLast1 = nullptr,
            *DataSetInsert1 = nullptr, *DataSetEdit1 = nullptr, *DataSetDelete1 = nullptr,
            *DataSetRefresh1 = nullptr, *Registra = nullptr, *DataSetCancel1 = nullptr;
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
    static QString TestSmsNumber();

    // ---- set-up
    // The folder where "firebird.conf" marks an installation with the default
    // database file (the program's folder unless set).
    void setProgramFolder(const QString &folder);
    // "{commondocuments}/Rovenzia 3/Database/ROVENZIA.FDB", expanded.
    static QString DefaultDatabaseFileName();
    // What "Importa i vecchi dati" opens (the legacy import window).
    void setLegacyImport(std::function<void(QWidget *owner)> open);
    // The dataset the record toolbar acts on: the focused data-aware
    // control's on the tab shown, else the tab's own.
    db::DataSet *NavigatorDataSet() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The configuration window of the run, created at start-up.
extern TfrmConfig *frmConfig;
