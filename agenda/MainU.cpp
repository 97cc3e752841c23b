#include "agenda/MainU.h"

using namespace Qt::StringLiterals;

TfrmMainAgenda *frmMainAgenda = nullptr;

TfrmMainAgenda::TfrmMainAgenda(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmMainAgenda"_s);
    setWindowTitle(u"Rovenzia - Agenda"_s);
}

void TfrmMainAgenda::ApriDati(bool open)
{
    Q_UNUSED(open);
}

void TfrmMainAgenda::VaiAOggi()
{
}
