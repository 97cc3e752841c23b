/*
 * Builds the quote window's controls, each parented to the dialog, then arranges them. The dialog
 * supplies the users, vehicles and lines data sets and a stock callback, and each goes to the
 * control that shows it. Most controls get an object name through named(). The build steps fill
 * the member pointers that the layout step then places, so layout must come last.
 */
#include "sales/DettaglioPreventivoUi.h"

#include "database/widgets/LookupComboBox.h"
#include "platform/Locale.h"
#include "platform/widgets/DateTimeTyping.h"
#include "platform/widgets/Icons.h"
#include "platform/widgets/Named.h"
#include "sales/QuoteLinesGrid.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::named;

// Layout runs last because it places the widgets the three build steps create.
TfrmDettaglioPreventivo::Ui::Ui(QDialog &window, db::DataSet *users, db::DataSet *vehicles, db::DataSet *lines,
                                const std::function<int(int)> &stockOf)
{
    buildQuoteEdits(window, users, vehicles);
    buildCustomerEdits(window);
    buildLines(window, lines, stockOf);
    layOut(window);
}

void TfrmDettaglioPreventivo::Ui::buildQuoteEdits(QDialog &window, db::DataSet *users, db::DataSet *vehicles)
{
    teNumero = named(new QLineEdit(&window), u"teNumero"_s);
    // The number cannot be typed: it comes from the refresh button or from saving.
    teNumero->setEnabled(false);
    teNumero->setMaximumWidth(90);
    btnRefresh = named(new QPushButton(rovenzia::icon(rovenzia::Icon::Refresh), QString(), &window), u"btnRefresh"_s);
    btnRefresh->setToolTip(u"Recupera nuovo codice"_s);
    btnRefresh->setFixedWidth(28);
    teDataPrev = named(new QDateTimeEdit(&window), u"teDataPrev"_s);
    // The date format comes from the Italian locale helpers, and typeIntoSections sets how typing
    // fills the date sections.
    teDataPrev->setDisplayFormat(locale_it::DateTimeEditFormat.toString());
    teDataPrev->setCalendarPopup(true);
    rovenzia::typeIntoSections(teDataPrev);
    userLabel = new QLabel(u"Utente"_s, &window);
    cbUtente = named(new LookupComboBox(&window), u"cbUtente"_s);
    // Stores COD_UTENTE and shows only the NOME column in a 200 × 250 drop-down.
    cbUtente->setLookup(users, u"COD_UTENTE"_s, {{u"NOME"_s, u"Utente"_s, 180}}, QSize(200, 250));
    cbUtente->setMinimumWidth(160);
    cbTarga = named(new LookupComboBox(&window), u"cbTarga"_s);
    // Stores TARGA from the vehicles set, which the dialog reloads for each customer, and shows
    // the plate and model.
    cbTarga->setLookup(vehicles, u"TARGA"_s, {{u"TARGA"_s, u"Targa"_s, 90}, {u"MODELLO"_s, u"Modello"_s, 160}},
                       QSize(260, 250));
    cbTarga->setMinimumWidth(110);
}

void TfrmDettaglioPreventivo::Ui::buildCustomerEdits(QDialog &window)
{
    auto edit = [&window](const QString &name) { return named(new QLineEdit(&window), name); };
    teCodCliente = edit(u"teCodCliente"_s);
    teCodCliente->setMaximumWidth(90);
    teRagSociale = edit(u"teRagSociale"_s);
    btnLookupCliente = named(new QPushButton(u"..."_s, &window), u"btnLookupCliente"_s);
    btnLookupCliente->setFixedWidth(28);
    teIndirizzo = edit(u"teIndirizzo"_s);
    teLocalita = edit(u"teLocalita"_s);
    teCap = edit(u"teCap"_s);
    teCap->setMaximumWidth(70);
    teProv = edit(u"teProv"_s);
    teProv->setMaximumWidth(45);
    tePIva = edit(u"tePIva"_s);
    teCodFiscale = edit(u"teCodFiscale"_s);
    teTelefono = edit(u"teTelefono"_s);
    teCellulare = edit(u"teCellulare"_s);
    teEmail = edit(u"teEmail"_s);
    teMarca = edit(u"teMarca"_s);
    teModello = edit(u"teModello"_s);
    // Make and model come with the header's reading of the chosen plate, so they are shown but
    // never typed.
    for (QLineEdit *vehicle : {teMarca, teModello})
        vehicle->setReadOnly(true);
    teNote = named(new QPlainTextEdit(&window), u"teNote"_s);
    // Three text lines plus 12 pixels of margin; with a font height of 16, the box is 16 × 3 + 12
    // = 60 pixels high.
    teNote->setFixedHeight(teNote->fontMetrics().height() * 3 + 12);
}

void TfrmDettaglioPreventivo::Ui::buildLines(QDialog &window, db::DataSet *lines,
                                             const std::function<int(int)> &stockOf)
{
    btnNuovaRiga = named(new QPushButton(u"Nuova riga"_s, &window), u"btnNuovaRiga"_s);
    btnEliminaRiga = named(new QPushButton(u"Elimina riga"_s, &window), u"btnEliminaRiga"_s);
    btnStampa = named(new QPushButton(u"Stampa"_s, &window), u"btnStampa"_s);
    btnAnnulla = named(new QPushButton(u"Chiudi"_s, &window), u"btnAnnulla"_s);
    btnSalva = named(new QPushButton(u"Salva"_s, &window), u"btnSalva"_s);
    // Enter belongs to the edits (customer lookup) and the grid (next cell).
    for (QPushButton *b : {btnRefresh, btnLookupCliente, btnNuovaRiga, btnEliminaRiga, btnStampa, btnAnnulla, btnSalva})
        b->setAutoDefault(false);

    // The grid gets the lines data set and the stock callback for each line's stock mark.
    gridRighePrev = new sales::QuoteLinesGrid(lines, stockOf, &window);
    gridRighePrev->setObjectName(u"gridRighePrev"_s);
    // Sixteen widths, one for each grid column in order.
    gridRighePrev->setColumnWidths({95, 220, 60, 50, 40, 35, 45, 45, 35, 45, 45, 85, 90, 55, 90, 110});
}

QGridLayout *TfrmDettaglioPreventivo::Ui::quoteBlock(QDialog &window)
{
    auto label = [&window](const QString &text) { return new QLabel(text, &window); };
    auto *quote = new QGridLayout;
    // Row 0 holds the label, then the number, refresh button and date spanning columns 1 to 3; the
    // value columns 1 and 3 take the extra width.
    quote->addWidget(label(u"Preventivo N.:"_s), 0, 0);
    auto *number = new QHBoxLayout;
    number->addWidget(teNumero);
    number->addWidget(btnRefresh);
    number->addWidget(label(u"del "_s));
    number->addWidget(teDataPrev);
    number->addStretch();
    quote->addLayout(number, 0, 1, 1, 3);
    quote->addWidget(userLabel, 1, 0);
    quote->addWidget(cbUtente, 1, 1);
    quote->addWidget(label(u"Targa"_s), 1, 2, Qt::AlignRight);
    quote->addWidget(cbTarga, 1, 3);
    quote->addWidget(label(u"Marca"_s), 2, 0);
    quote->addWidget(teMarca, 2, 1);
    quote->addWidget(label(u"Modello"_s), 2, 2, Qt::AlignRight);
    quote->addWidget(teModello, 2, 3);
    quote->setColumnStretch(1, 1);
    quote->setColumnStretch(3, 1);
    return quote;
}

QGridLayout *TfrmDettaglioPreventivo::Ui::customerBlock(QDialog &window)
{
    auto label = [&window](const QString &text) { return new QLabel(text, &window); };
    auto *customer = new QGridLayout;
    // Six columns: the code, name and lookup button span columns 1 to 5, and only column 1
    // stretches.
    customer->addWidget(label(u"Cliente"_s), 0, 0);
    auto *who = new QHBoxLayout;
    who->addWidget(teCodCliente);
    who->addWidget(teRagSociale, 1);
    who->addWidget(btnLookupCliente);
    customer->addLayout(who, 0, 1, 1, 5);
    customer->addWidget(label(u"Indirizzo"_s), 1, 0);
    customer->addWidget(teIndirizzo, 1, 1, 1, 5);
    customer->addWidget(label(u"Località"_s), 2, 0);
    customer->addWidget(teLocalita, 2, 1);
    customer->addWidget(label(u"CAP"_s), 2, 2, Qt::AlignRight);
    customer->addWidget(teCap, 2, 3);
    customer->addWidget(label(u"Prov."_s), 2, 4, Qt::AlignRight);
    customer->addWidget(teProv, 2, 5);
    customer->addWidget(label(u"P.IVA"_s), 3, 0);
    customer->addWidget(tePIva, 3, 1);
    customer->addWidget(label(u"C.F."_s), 3, 2, Qt::AlignRight);
    customer->addWidget(teCodFiscale, 3, 3, 1, 3);
    customer->addWidget(label(u"Telefono"_s), 4, 0);
    customer->addWidget(teTelefono, 4, 1);
    customer->addWidget(label(u"Cell."_s), 4, 2, Qt::AlignRight);
    customer->addWidget(teCellulare, 4, 3, 1, 3);
    customer->addWidget(label(u"EMail"_s), 5, 0);
    customer->addWidget(teEmail, 5, 1, 1, 5);
    customer->setColumnStretch(1, 1);
    return customer;
}

void TfrmDettaglioPreventivo::Ui::layOut(QDialog &window)
{
    auto *top = new QHBoxLayout;
    // Quote and customer blocks share the top row in a 2 to 3 width ratio, with 24 pixels between
    // them.
    top->addLayout(quoteBlock(window), 2);
    top->addSpacing(24);
    top->addLayout(customerBlock(window), 3);

    auto *notes = new QHBoxLayout;
    notes->addWidget(new QLabel(u"Note"_s, &window), 0, Qt::AlignTop);
    notes->addWidget(teNote, 1);
    auto *lineButtons = new QVBoxLayout;
    lineButtons->addWidget(btnNuovaRiga);
    lineButtons->addWidget(btnEliminaRiga);
    lineButtons->addStretch();
    notes->addLayout(lineButtons);

    auto *lines = new QVBoxLayout;
    // No spacing, so the totals footer sits right under the grid.
    lines->setSpacing(0);
    lines->addWidget(gridRighePrev, 1);
    lines->addWidget(gridRighePrev->footer());

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnStampa);
    bottom->addWidget(btnAnnulla);
    bottom->addWidget(btnSalva);

    // Created on the window, so this becomes the dialog's layout; only the lines take extra
    // height.
    auto *main = new QVBoxLayout(&window);
    main->addLayout(top);
    main->addLayout(notes);
    main->addLayout(lines, 1);
    main->addLayout(bottom);
}
