#include "agenda/PersLabelsU.h"

using namespace Qt::StringLiterals;

TfrmPersLabels *frmPersLabels = nullptr;

TfrmPersLabels::TfrmPersLabels(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmPersLabels"_s);
    setWindowTitle(u"Personalizzazione etichette"_s);
}
