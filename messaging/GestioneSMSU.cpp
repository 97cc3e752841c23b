#include "messaging/GestioneSMSU.h"

using namespace Qt::StringLiterals;

// Edits the SMS texts on top of StandardTextsEditor, with TESTO as the grid's text column and no
// widgets of its own.
TfrmGestioneSMS::TfrmGestioneSMS(rovenzia::AppContext &context, QWidget *parent)
    : StandardTextsEditor(context, messaging::smsTextsSql(),
                          {u"frmGestioneSMS"_s, u"Rovenzia - Gestione SMS standard"_s, u"TESTO"_s, u"Testo SMS"_s},
                          parent)
{
    resize(680, 400);
}

#include "moc_GestioneSMSU.cpp"
