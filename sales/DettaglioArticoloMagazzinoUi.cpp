/*
 * Builds every widget of the article dialog as a child of the window and places them in a grid.
 * The constructor runs four steps in order: edits, lookup combos, choice buttons, then layOut,
 * which needs all the widgets to exist. Field binding and signal wiring are left to the dialog.
 * Here only names, validators, lookup columns and geometry are set.
 */
#include "sales/DettaglioArticoloMagazzinoUi.h"

#include "core/AppContext.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/Named.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::named;

TfrmDettaglioArticoloMagazzino::Ui::Ui(QDialog &window, rovenzia::AppContext &context)
{
    buildEdits(window);
    buildLookups(window, context);
    buildChoices(window);
    layOut(window);
}

void TfrmDettaglioArticoloMagazzino::Ui::buildEdits(QDialog &window)
{
    teCodice = named(new QLineEdit(&window), u"teCodice"_s);
    teCodRicerca = named(new QLineEdit(&window), u"teCodRicerca"_s);
    teDescrizione = named(new QLineEdit(&window), u"teDescrizione"_s);
    teGiacenza = named(new QLineEdit(&window), u"teGiacenza"_s);
    // Accepts an optional minus and up to nine digits, such as -12 or 340. An empty text is
    // accepted as well, because \d{0,9} allows no digits at all.
    teGiacenza->setValidator(new QRegularExpressionValidator(QRegularExpression(u"-?\\d{0,9}"_s), teGiacenza));
    tePrezzoListino = named(new QLineEdit(&window), u"tePrezzoListino"_s);
    // A price pattern: an optional minus and up to 16 digits and dots, then optionally a comma
    // with up to four decimals, such as 1.250,50. The comma is the only decimal mark the pattern
    // takes.
    tePrezzoListino->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"-?[\\d.]{0,16}([,]\\d{0,4})?"_s), tePrezzoListino));
    for (QLineEdit *number : {teGiacenza, tePrezzoListino}) {
        number->setAlignment(Qt::AlignRight);
        number->setMaximumWidth(110);
    }
    teUbicazione = named(new QLineEdit(&window), u"teUbicazione"_s);
}

void TfrmDettaglioArticoloMagazzino::Ui::buildLookups(QDialog &window, rovenzia::AppContext &context)
{
    // Each box shows one column of its context dataset, keyed on key. The popup is 20 wider than
    // the column and 250 tall. The minimum width is the column width capped at 90: 70 for the
    // three sizes and 90 for type, brand and category.
    auto lookup = [&window](const QString &name, db::DataSet *rows, const QString &key, const QString &field,
                            const QString &title, int width) {
        auto *box = named(new LookupComboBox(&window), name);
        box->setLookup(rows, key, {{field, title, width}}, QSize(width + 20, 250));
        box->setMinimumWidth(std::min(width, 90));
        return box;
    };
    cbLarghezza = lookup(u"cbLarghezza"_s, context.widths(), u"COD_LARGHEZZA"_s, u"VALORE"_s, u"Largh."_s, 70);
    cbAltezza = lookup(u"cbAltezza"_s, context.aspectRatios(), u"COD_ALTEZZA"_s, u"VALORE"_s, u"Spalla"_s, 70);
    cbRaggio = lookup(u"cbRaggio"_s, context.rims(), u"COD_RAGGIO"_s, u"VALORE"_s, u"Raggio"_s, 70);
    cbTipoGomme = lookup(u"cbTipoGomme"_s, context.tyreTypes(), u"COD_TIPO_GOMME"_s, u"DESCRIZIONE"_s, u"Tipo"_s, 160);
    cbMarche = lookup(u"cbMarche"_s, context.brands(), u"COD_MARCA"_s, u"DESCRIZIONE"_s, u"Marca"_s, 180);
    cbCategoria = lookup(u"cbCategoria"_s, context.categories(), u"COD_CATEGORIA"_s, u"DESCRIZIONE"_s, u"Categoria"_s,
                         180);
}

void TfrmDettaglioArticoloMagazzino::Ui::buildChoices(QDialog &window)
{
    cbRinforzato = named(new QCheckBox(u"Rinforzato"_s, &window), u"cbRinforzato"_s);
    cbKitSoloGomme = named(new QGroupBox(&window), u"cbKitSoloGomme"_s);
    // The ids 0 and 1 given in the loop below are the ones idClicked and showKitChoice rely on: 0
    // is Kit and 1 is Solo gomme.
    cbKitSoloGommeButtons = new QButtonGroup(cbKitSoloGomme);
    auto *kitRow = new QHBoxLayout(cbKitSoloGomme);
    const QStringList kitTexts{u"Kit"_s, u"Solo gomme"_s};
    for (int i = 0; i < kitTexts.size(); ++i) {
        auto *radio = named(new QRadioButton(kitTexts[i], cbKitSoloGomme), u"cbKitSoloGomme%1"_s.arg(i));
        cbKitSoloGommeButtons->addButton(radio, i);
        kitRow->addWidget(radio);
    }

    btnOk = named(new QPushButton(u"Salva"_s, &window), u"btnOk"_s);
    // Salva is the default button, so Enter saves. Chiudi is not auto-default, so giving it focus
    // does not make Enter close the window.
    btnOk->setDefault(true);
    btnAnnulla = named(new QPushButton(u"Chiudi"_s, &window), u"btnAnnulla"_s);
    btnAnnulla->setAutoDefault(false);
}

void TfrmDettaglioArticoloMagazzino::Ui::layOut(QDialog &window)
{
    auto *grid = new QGridLayout;
    int row = 0;
    // Puts the caption in column 0 and the widget across columns 1 to 3 by default, then moves to
    // the next row. The label is made the widget's buddy.
    auto put = [&](const QString &caption, QWidget *w, int span = 3) {
        auto *label = new QLabel(caption, &window);
        label->setBuddy(w);
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1, 1, span);
        ++row;
    };
    put(u"Codice"_s, teCodice);
    put(u"Codice ricerca"_s, teCodRicerca);
    put(u"Descrizione"_s, teDescrizione);
    auto *size = new QHBoxLayout;
    size->addWidget(cbLarghezza);
    size->addWidget(new QLabel(u" / "_s, &window));
    size->addWidget(cbAltezza);
    size->addWidget(cbRaggio);
    size->addStretch();
    // The size row is placed by hand because it holds three boxes and a separator in one layout,
    // with no single buddy.
    grid->addWidget(new QLabel(u"Dimensioni:"_s, &window), row, 0);
    grid->addLayout(size, row, 1, 1, 3);
    ++row;
    put(u"Tipo gomme:"_s, cbTipoGomme);
    put(u"Marca:"_s, cbMarche);
    put(u"Categoria:"_s, cbCategoria);
    put(u"Ubicazione:"_s, teUbicazione);
    auto *flags = new QHBoxLayout;
    flags->addWidget(cbRinforzato);
    flags->addSpacing(16);
    flags->addWidget(cbKitSoloGomme);
    flags->addStretch();
    grid->addLayout(flags, row, 1, 1, 3);
    ++row;
    // The last row splits the columns: Giacenza goes in column 1, the price caption right-aligned
    // in column 2, and the price in column 3. Column 1 stretches and is at least 300 wide, so any
    // extra width goes there.
    grid->addWidget(new QLabel(u"Giacenza"_s, &window), row, 0);
    grid->addWidget(teGiacenza, row, 1);
    grid->addWidget(new QLabel(u"Prezzo listino"_s, &window), row, 2, Qt::AlignRight);
    grid->addWidget(tePrezzoListino, row, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 300);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnAnnulla);
    // Built on the window itself, which makes this the dialog's top-level layout.
    auto *main = new QVBoxLayout(&window);
    main->addLayout(grid);
    main->addSpacing(8);
    main->addLayout(buttons);
}
