#pragma once

#include "import/LegacySource.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QAbstractTableModel;
class QTabBar;
class QTableView;

namespace rovenzia {
class AppContext;
namespace settings {
struct Key;
}
} // namespace rovenzia

// A value under the earlier product's settings key, or the key's default.
QString ReadLegacySetting(const rovenzia::settings::Key &key);

// The import of the earlier product's data: its database through ODBC, one
// tab per source table, the copy of one table or of the main archives into
// ours, with the rows our database refused listed.
class TfrmSQLConfig : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    // Connects to the source at once, waiting at most `loginTimeout` seconds.
    explicit TfrmSQLConfig(rovenzia::AppContext &context, QWidget *parent = nullptr,
                           int loginTimeout = legacy::LegacySource::DefaultLoginTimeout);
    ~TfrmSQLConfig() override;

    // ---- operations
    void LoadLegacySettings();
    QString BuildConnectionString(bool masked) const;
    void UpdateConnectionString();
    void ConnectSource(); // never throws: the outcome shows in lblConnDB/edErrors
    void SetSourceTablesActive(bool active);
    // Copies one table (an index of the tabs) in a transaction of its own.
    void ImportTable(int index);
    void LogImportError(const QString &line);
    void ClearImportErrors();
    bool isSourceConnected() const { return m_source.isOpen(); }
    bool isImporting() const { return m_importing; }

    struct Ui;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    // ---- handlers
    void btnConnectClick();
    void edConnParamChange();
    void tcTabelleChange();
    void btImportTabellaClick();
    void btImportAllClick();
    void btSalvaClick();
    void btnEsciClick();

    void FormCreate();
    void showConnectionState(bool connected, const QString &message);
    void showSelectedTable();
    // One run over the tables, one transaction; false when cancelled.
    void importTables(const QList<int> &tables);
    void setImporting(bool importing);

    std::unique_ptr<Ui> ui;
    legacy::LegacySource m_source;
    QString m_connectionString; // the real one, used to connect
    std::unique_ptr<QAbstractTableModel> m_model;
    QStringList m_errors;
    bool m_importing = false;
    bool m_cancelRequested = false;
    bool m_closeRequested = false; // closed during a copy: closes once it has stopped
};
