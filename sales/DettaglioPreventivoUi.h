#pragma once

#include "database/widgets/LookupComboBox.h"
#include "sales/DettaglioPreventivoU.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

// The quote window's controls: the header in two blocks, the notes with the
// line buttons, the lines with their sums, the window's buttons.
struct TfrmDettaglioPreventivo::Ui
{
    QLineEdit *teNumero = nullptr;
    QPushButton *btnRefresh = nullptr;
    QDateTimeEdit *teDataPrev = nullptr;
    QLabel *userLabel = nullptr;
    LookupComboBox *cbUtente = nullptr;
    LookupComboBox *cbTarga = nullptr;
    QLineEdit *teCodCliente = nullptr;
    QLineEdit *teRagSociale = nullptr;
    QPushButton *btnLookupCliente = nullptr;
    QLineEdit *teIndirizzo = nullptr;
    QLineEdit *teLocalita = nullptr;
    QLineEdit *teCap = nullptr;
    QLineEdit *teProv = nullptr;
    QLineEdit *tePIva = nullptr;
    QLineEdit *teCodFiscale = nullptr;
    QLineEdit *teTelefono = nullptr;
    QLineEdit *teCellulare = nullptr;
    QLineEdit *teEmail = nullptr;
    QLineEdit *teMarca = nullptr;
    QLineEdit *teModello = nullptr;
    QPlainTextEdit *teNote = nullptr;
    QPushButton *btnNuovaRiga = nullptr;
    QPushButton *btnEliminaRiga = nullptr;
    QPushButton *btnStampa = nullptr;
    QPushButton *btnAnnulla = nullptr;
    QPushButton *btnSalva = nullptr;
    sales::QuoteLinesGrid *gridRighePrev = nullptr;

    // The users and vehicles feed their boxes; the lines their grid, which
    // marks each line with the article's stock.
    Ui(QDialog &window, db::DataSet *users, db::DataSet *vehicles, db::DataSet *lines,
       const std::function<int(int)> &stockOf);

private:
    void buildQuoteEdits(QDialog &window, db::DataSet *users, db::DataSet *vehicles);
    void buildCustomerEdits(QDialog &window);
    void buildLines(QDialog &window, db::DataSet *lines, const std::function<int(int)> &stockOf);
    QGridLayout *quoteBlock(QDialog &window);
    QGridLayout *customerBlock(QDialog &window);
    void layOut(QDialog &window);
};
