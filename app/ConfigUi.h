#pragma once

#include "app/ConfigU.h"

#include <QString>

#include <array>
#include <utility>

class ConfigGrid;
class QAction;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QToolBar;

namespace rovenzia::settings {
struct Key;
}

// The configuration window's widgets, built one group at a time. They carry
// the objectNames the tests and the screenshots find them by; what they do
// is wired by the window.
struct TfrmConfig::Ui
{
    // The datasets the window shows: the grids are built over them.
    struct DataSets
    {
        db::DataSet *brands, *widths, *aspectRatios, *rims, *categories, *users;
    };

    // Builds every widget and the window's layout.
    void build(TfrmConfig *window, const DataSets &dataSets, bool importWired);

    // The hint an empty logo panel shows.
    static QString emptyLogoHint();
    // How the working hours are shown and stored.
    static QString timeFormat();

    // The working days' boxes, Monday first, with their settings.
    using WorkDays = std::array<std::pair<QCheckBox *, const rovenzia::settings::Key *>, 7>;
    WorkDays workDays() const;
    // The mail server's boxes and the SMS provider's address and login, each
    // showing its setting as it is.
    using SettingBoxes = std::array<std::pair<QLineEdit *, const rovenzia::settings::Key *>, 9>;
    SettingBoxes mailAndSMSBoxes() const;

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

    ConfigGrid *gridMarche = nullptr;
    ConfigGrid *gridLarghezze = nullptr;
    ConfigGrid *gridAltezze = nullptr;
    ConfigGrid *gridRaggio = nullptr;
    ConfigGrid *gridCategoria = nullptr;
    ConfigGrid *DBAdvGrid1 = nullptr;
    QLineEdit *edUltimoNumero = nullptr;

    QComboBox *cbPrinter = nullptr;
    QComboBox *cbTemplate = nullptr;           // text: the raw label template's file name
    QCheckBox *chkStampaEtichetteA4 = nullptr; // ticked: labels on an A4 sheet
    QCheckBox *cbDebugPrint = nullptr;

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

private:
    void buildDatabaseGroup(QWidget *window, bool importWired);
    void buildPages(QWidget *window);
    void buildCompanyPage();
    void buildLookupPages(const DataSets &dataSets);
    void buildCounterPage();
    void buildPrintPage();
    void buildAgendaPage();
    void buildMailGroup(QBoxLayout *page);
    void buildSMSGroup(QBoxLayout *page);
    void buildNavigator(QWidget *window);
    void buildBottomRow(QWidget *window);
};
