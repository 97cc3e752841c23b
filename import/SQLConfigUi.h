#pragma once

#include "import/SQLConfigU.h"

class QGridLayout;

// The import window's widgets, built one group at a time under the
// objectNames the tests find them by; what they do is wired by the window.
struct TfrmSQLConfig::Ui
{
    // Builds every widget and the window's layout.
    void build(QWidget *window);

    QComboBox *cbProvider = nullptr;
    QLineEdit *edDatasource = nullptr;
    QLineEdit *edUsername = nullptr;
    QLineEdit *edPassword = nullptr;
    QLineEdit *edCatalog = nullptr;
    QPlainTextEdit *edConnString = nullptr;
    QPushButton *btnConnect = nullptr;
    QLabel *lblConnDB = nullptr;
    QLineEdit *edErrors = nullptr;
    QTabBar *tcTabelle = nullptr;
    QTableView *dgTabella = nullptr;
    QGroupBox *gbErrors = nullptr;
    QPlainTextEdit *MemoError = nullptr;
    QPushButton *btSalva = nullptr;
    QPushButton *btImportTabella = nullptr;
    QPushButton *btImportAll = nullptr;
    QPushButton *btnEsci = nullptr;
    // While rows are copied: the table and the row count, and the cancel.
    QLabel *importStatus = nullptr;
    QProgressBar *importProgress = nullptr;
    QPushButton *cancelImport = nullptr;

private:
    void buildConnectionFields(QWidget *window);
    void buildTablesAndErrors(QWidget *window);
    void buildProgressAndButtons(QWidget *window);
    QGridLayout *connectionLayout(QWidget *window);
    void layOut(QWidget *window);
};
