#pragma once

#include "customers/DettaglioTrenoGommeU.h"

#include <array>

class QDialog;
class QGridLayout;

// The tyre-set editor's controls.
struct TfrmDettaglioTrenoGomme::Ui
{
    // One wheel: its columns in GOMME and its controls.
    struct Wheel
    {
        QString name;                      // ANT_SX ...
        QString depth;                     // BATTI_SX_ANT ...
        QString note;                      // NOTE_SX_ANT ...
        QLabel *tyre = nullptr;            // imgBattANTSX ...: a click picks it for printing
        QLabel *mark = nullptr;            // imAntSX ...: picked for printing or not
        QDoubleSpinBox *spin = nullptr;    // battAntSX ...
        QPushButton *noteButton = nullptr; // btnNoteAntSX ...
        QLabel *noteMarker = nullptr;      // lblNoteAntSX ...
    };

    QGroupBox *gbBattistrada = nullptr;
    std::array<Wheel, 4> wheels; // front left, front right, rear left, rear right
    QLabel *imgAutoTop = nullptr;

    QComboBox *cbLarghezza = nullptr, *cbAltezza = nullptr, *cbRaggio = nullptr;
    QComboBox *cbCategoria = nullptr;
    QLineEdit *teCategoriaAgg = nullptr;
    QComboBox *cbMarche = nullptr, *cbMarche2 = nullptr;
    QComboBox *cbTipoGomme = nullptr;
    QLineEdit *teUbicazione = nullptr, *teUbicazione2 = nullptr;
    QLineEdit *teTarga = nullptr;
    QGroupBox *cbKitSoloGomme = nullptr;
    QRadioButton *kit = nullptr, *tyresOnly = nullptr;
    QCheckBox *chkStock = nullptr, *chkMontate = nullptr;
    QLineEdit *DBEdit1 = nullptr;

    QPushButton *btnSpostaUsato = nullptr;
    QPushButton *btnSmaltimento = nullptr;
    QPushButton *btnStampa = nullptr;
    QPushButton *btnAnnulla = nullptr;
    QPushButton *btnOk = nullptr;

    // Builds every control into `window`.
    void build(QDialog *window);

private:
    void buildWheels(QWidget *window);
    void buildTreadPanel(QWidget *window);
    void buildDataControls(QWidget *window);
    QGridLayout *layOutDataForm(QWidget *window);
    void buildButtons(QWidget *window);
    static QGridLayout *wheelLayout(const Wheel &wheel, bool left);
};
