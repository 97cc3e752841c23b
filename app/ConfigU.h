#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class ConfigGrid;
class QWidget;

namespace db {
class DataSet;
}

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

    bool IsConnected() const;
    // The outcome of the last connection as the window shows it: why it failed.
    QString connectionError() const;
    // The engine's own text behind that failure, for the details of a box.
    QString connectionErrorDetails() const { return m_connectionDetails; }

    // ---- own operations
    void FormCreate(); // printers, templates, LoadSettings, ConnectDatabase
    void LoadSettings();
    void SaveSettings();
    void ConnectDatabase(); // never throws: the outcome shows in lblConnDB/edErrors
    db::DataSet *ActiveDataSet() const;
    void ShowLogo();

    // The number the SMS "Test" button sends to.
    static QString testSMSNumber();

    // ---- set-up
    // The folder where "firebird.conf" marks an installation with the default
    // database file (the program's folder unless set).
    void setProgramFolder(const QString &folder);
    // The dataset the record toolbar acts on: the focused data-aware
    // control's on the tab shown, else the tab's own.
    db::DataSet *navigatorDataSet() const;

    struct Ui;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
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
    void gridCanSort(ConfigGrid *grid, int column);
    void edLogoClick();
    void btnEsciClick();

    // ---- wiring of the widgets the Ui part builds
    void guardDeletes();
    void bindFields();
    void wireGrids();
    void wireButtons();
    void wireNavigator();
    void followFocusAndState();

    void showConnectionState(bool connected, const QString &message);

    rovenzia::AppContext &m_context;
    QString m_connectionDetails;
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
    std::unique_ptr<Ui> ui;
    struct Private;
    std::unique_ptr<Private> d;
};
