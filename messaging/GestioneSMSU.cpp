#include "messaging/GestioneSMSU.h"

#include "core/ConfigGrid.h"

using namespace Qt::StringLiterals;

TfrmGestioneSMS::TfrmGestioneSMS(rovenzia::AppContext &context, QWidget *parent)
    : StandardTextsEditor(context, messaging::smsTextsSql(), parent)
{
    setObjectName(u"frmGestioneSMS"_s);
    setWindowTitle(u"Rovenzia - Gestione SMS standard"_s);
    gridClienti->gridModel()->addColumn(u"DESCRIZIONE"_s, u"Etichetta"_s);
    gridClienti->gridModel()->addColumn(u"TESTO"_s, u"Testo SMS"_s);
    gridClienti->setColumnWidths({200, 400});
    resize(680, 400);
}
