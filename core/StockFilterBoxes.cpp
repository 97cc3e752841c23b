/*
 * Builds the filter widgets that the stock list and the recall search share into the caller's
 * grid, copies the four lookup choices into cdsLookup whenever one changes, turns the boxes into a
 * stock::StockFilter, and clears them. buildFilterBoxes must run first, because the other methods
 * dereference the widget pointers it sets. Every widget is a child of the given parent, so the
 * parent's destruction frees them.
 */
#include "core/StockFilterBoxes.h"

#include "core/AppContext.h"
#include "core/TyreSizeRow.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/Named.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using rovenzia::named;

void StockFilterBoxes::buildFilterBoxes(rovenzia::AppContext &context, QWidget *parent, QGridLayout *grid)
{
    // Labels get no member; parent owns them and the grid only places them.
    auto label = [parent](const QString &text) { return new QLabel(text, parent); };
    teCodiceCliente = named(new QLineEdit(parent), u"teCodiceCliente"_s);
    teRagioneSociale = named(new QLineEdit(parent), u"teRagioneSociale"_s);
    teTarga = named(new QLineEdit(parent), u"teTarga"_s);
    teUbiDa = named(new QLineEdit(parent), u"teUbiDa"_s);
    teUbiA = named(new QLineEdit(parent), u"teUbiA"_s);

    cbTipoGomme = named(new LookupComboBox(parent), u"cbTipoGomme"_s);
    cbTipoGomme->setLookup(context.tyreTypes(), u"COD_TIPO_GOMME"_s,
                           {{u"COD_TIPO_GOMME"_s, u"Codice"_s, 60}, {u"DESCRIZIONE"_s, u"Descrizione"_s, 110}},
                           QSize(170, 250));
    cbLarghezza = named(new LookupComboBox(parent), u"cbLarghezza"_s);
    cbLarghezza->setLookup(context.widths(), u"COD_LARGHEZZA"_s, {{u"VALORE"_s, u"Larghezza"_s, 80}}, QSize(90, 250));
    cbAltezza = named(new LookupComboBox(parent), u"cbAltezza"_s);
    cbAltezza->setLookup(context.aspectRatios(), u"COD_ALTEZZA"_s, {{u"VALORE"_s, u"Spalla"_s, 80}}, QSize(90, 250));
    cbRaggio = named(new LookupComboBox(parent), u"cbRaggio"_s);
    cbRaggio->setLookup(context.rims(), u"COD_RAGGIO"_s, {{u"VALORE"_s, u"Raggio"_s, 80}}, QSize(90, 250));
    // A change in any of the four boxes refreshes all four buffer codes, so cdsLookup matches the
    // boxes after the last change. The parent is the connection's context, so the connections end
    // when it is destroyed.
    for (LookupComboBox *box : {cbTipoGomme, cbLarghezza, cbAltezza, cbRaggio}) {
        box->setMinimumWidth(box == cbTipoGomme ? 100 : 70);
        QObject::connect(box, &QComboBox::currentIndexChanged, parent, [this] { noteLookupChoice(); });
    }

    cbStockMontate = named(new QGroupBox(parent), u"cbStockMontate"_s);
    // The group is a child of the box; ids 0, 1 and 2 follow stateTexts' order and are the values
    // filterFromBoxes maps to a state.
    cbStockMontateButtons = named(new QButtonGroup(cbStockMontate), u"cbStockMontateButtons"_s);
    auto *states = new QHBoxLayout(cbStockMontate);
    const QStringList stateTexts{u"Tutte"_s, u"A stock"_s, u"Montate"_s};
    for (int i = 0; i < stateTexts.size(); ++i) {
        auto *radio = new QRadioButton(stateTexts[i], cbStockMontate);
        radio->setObjectName(u"cbStockMontate%1"_s.arg(i));
        cbStockMontateButtons->addButton(radio, i);
        states->addWidget(radio);
    }
    // Starts on "Tutte", the same state resetFilterBoxes restores.
    cbStockMontateButtons->button(0)->setChecked(true);

    // Codes, plate, type and the two locations share one width, enough for
    // a depot place such as "SCAFFALE 20 B"; the company name takes the rest.
    const int field = teUbiDa->fontMetrics().horizontalAdvance(u"SCAFFALE 20 B"_s) + 16;
    for (QWidget *box : std::initializer_list<QWidget *>{teCodiceCliente, teTarga, teUbiDa, teUbiA, cbTipoGomme})
        box->setFixedWidth(field);
    teRagioneSociale->setMinimumWidth(150);
    for (LookupComboBox *box : {cbLarghezza, cbAltezza, cbRaggio})
        box->setMinimumWidth(64);
    grid->addWidget(label(u"Codice cliente:"_s), 0, 0);
    grid->addWidget(teCodiceCliente, 0, 1);
    grid->addWidget(label(u"Rag. sociale:"_s), 0, 2);
    // The company name spans columns 3 to 5 of the first row.
    grid->addWidget(teRagioneSociale, 0, 3, 1, 3);

    grid->addWidget(label(u"Targa:"_s), 1, 0);
    grid->addWidget(teTarga, 1, 1);
    grid->addWidget(label(u"Tipo:"_s), 1, 2);
    grid->addWidget(cbTipoGomme, 1, 3);
    grid->addWidget(label(u"Misura"_s), 1, 4);
    // The size row sits in column 5, and the grid takes over the returned layout.
    grid->addLayout(rovenzia::tyreSizeRow(parent, cbLarghezza, cbAltezza, cbRaggio), 1, 5);

    grid->addWidget(label(u"Ubicazione da:"_s), 2, 0);
    grid->addWidget(teUbiDa, 2, 1);
    grid->addWidget(label(u"a:"_s), 2, 2);
    grid->addWidget(teUbiA, 2, 3);
    // Only column 5 stretches, so extra width goes to the size row and the company name.
    grid->setColumnStretch(5, 1);
}

void StockFilterBoxes::noteLookupChoice()
{
    // Each key is read from its box as it stands, not only the one that changed.
    cdsLookup.COD_TIPO_GOMME = cbTipoGomme->key();
    cdsLookup.COD_LARGHEZZA = cbLarghezza->key();
    cdsLookup.COD_ALTEZZA = cbAltezza->key();
    cdsLookup.COD_RAGGIO = cbRaggio->key();
}

stock::StockFilter StockFilterBoxes::filterFromBoxes() const
{
    stock::StockFilter f;
    f.customerCode = teCodiceCliente->text();
    f.plate = teTarga->text();
    f.companyName = teRagioneSociale->text();
    // Index -1 means the box shows no choice; the code then stays empty, and an empty code adds no
    // filter line.
    if (cbTipoGomme->currentIndex() >= 0)
        f.tyreTypeCode = cdsLookup.COD_TIPO_GOMME;
    f.locationFrom = teUbiDa->text();
    f.locationTo = teUbiA->text();
    if (cbLarghezza->currentIndex() >= 0)
        f.widthCode = cdsLookup.COD_LARGHEZZA;
    if (cbAltezza->currentIndex() >= 0)
        f.aspectRatioCode = cdsLookup.COD_ALTEZZA;
    if (cbRaggio->currentIndex() >= 0)
        f.rimCode = cdsLookup.COD_RAGGIO;
    // A checkedId of -1, with no button checked, falls to All just like id 0.
    switch (cbStockMontateButtons->checkedId()) {
    case 1:
        f.state = stock::StockFilter::State::Stored;
        break;
    case 2:
        f.state = stock::StockFilter::State::Mounted;
        break;
    default:
        f.state = stock::StockFilter::State::All;
        break;
    }
    return f;
}

void StockFilterBoxes::resetFilterBoxes()
{
    for (QLineEdit *edit : {teCodiceCliente, teRagioneSociale, teTarga, teUbiDa, teUbiA})
        edit->clear();
    for (LookupComboBox *box : {cbTipoGomme, cbLarghezza, cbAltezza, cbRaggio})
        box->clearChoice();
    cbStockMontateButtons->button(0)->setChecked(true);
    cdsLookup = {};
}
