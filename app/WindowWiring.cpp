/*
 * Connects the context's opener slots to concrete windows. Each opener builds its window on the
 * stack with the caller's widget as owner, loads it, and runs it modally. The only exception is
 * the agenda opener, which reuses one long-lived window. Every lambda captures the context by
 * reference, so the context must outlive every call through its openers.
 */
#include "app/WindowWiring.h"

#include "agenda/MainU.h"
#include "agenda/PersLabelsU.h"
#include "core/AppContext.h"
#include "customers/AnagraficaRicU.h"
#include "customers/CambioGommeU.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "customers/VeicoliClienteU.h"
#include "import/SQLConfigU.h"

#include <QPointer>

void wireWindowOpeners(rovenzia::AppContext &context)
{
    rovenzia::WindowOpeners &openers = context.openers();
    // The owner widget is not passed on to SelezionaCliente; code and companyName come back
    // through the references.
    openers.selectCustomer = [&context](QWidget *, QString &code, QString &companyName) {
        return SelezionaCliente(context, code, companyName);
    };
    openers.customerVehicles = [&context](QWidget *owner, const QString &customerCode) {
        TfrmVeicoliCliente window(context, owner);
        window.CaricaVeicoli(customerCode);
        window.exec();
    };
    openers.changeOver = [&context](QWidget *owner, const QString &plate) {
        TfrmCambioGomme window(context, owner);
        // An empty plate opens the window without presetting one.
        if (!plate.isEmpty())
            window.ImpostaTarga(plate);
        window.exec();
    };
    openers.tyreSetEditor = [&context](QWidget *owner, int setId) {
        TfrmDettaglioTrenoGomme editor(context, owner);
        editor.CaricaTreno(setId);
        // True only when the editor is accepted; cancelling or closing it gives false.
        return editor.exec() == QDialog::Accepted;
    };
    openers.legacyImport = [&context](QWidget *owner) {
        TfrmSQLConfig window(context, owner);
        window.exec();
    };
}

void wireAgenda(rovenzia::AppContext &context, TfrmMainAgenda &agenda, TfrmPersLabels &labels)
{
    agenda.setLabelStore(&labels);
    // The QPointer goes to null if the agenda window is destroyed, so calls after that do nothing
    // instead of touching freed memory.
    context.openers().agenda = [window = QPointer<TfrmMainAgenda>(&agenda)] {
        // Only the data opens and closes; the window stays.
        if (!window)
            return;
        window->ApriDati(true);
        window->VaiAOggi();
        window->exec();
        // Checked again after exec, because the window can be destroyed while its modal loop runs.
        if (window)
            window->ApriDati(false);
    };
}
