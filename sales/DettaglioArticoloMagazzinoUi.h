/*
 * Declares the article window's controls as one struct that the window owns and reaches through
 * its pointer members. The constructor builds them all from the dialog and the application context
 * in four private steps: edits, lookup boxes, choices, then layout. Each pointer stays null until
 * its step has run.
 */
#pragma once

#include "database/widgets/LookupComboBox.h"
#include "sales/DettaglioArticoloMagazzinoU.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

// The article window's controls, built in the order they are read.
struct TfrmDettaglioArticoloMagazzino::Ui
{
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
    // The button group holds two exclusive ids, so the chosen kit flag is read by id rather than
    // by button.
    QButtonGroup *cbKitSoloGommeButtons = nullptr; // ids 0 "Kit" ('S'), 1 "Solo gomme" ('N')
    QPushButton *btnOk = nullptr;
    QPushButton *btnAnnulla = nullptr;

    // The lookup boxes take their data from the context, which is why only this step needs it.
    Ui(QDialog &window, rovenzia::AppContext &context);

private:
    void buildEdits(QDialog &window);
    void buildLookups(QDialog &window, rovenzia::AppContext &context);
    void buildChoices(QDialog &window);
    void layOut(QDialog &window);
};
