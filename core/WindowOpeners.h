#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace rovenzia {

// The windows of one subsystem that another subsystem opens. The app layer,
// the only one that knows every window, fills these in at start-up (tests fill
// in what they need); an empty entry means the window is not available.
struct WindowOpeners
{
    // The customer search in selection mode: true when the user chose a
    // customer, whose code and company name are then given back.
    std::function<bool(QWidget *owner, QString &code, QString &companyName)> selectCustomer;
    // The vehicles window of a customer.
    std::function<void(QWidget *owner, const QString &customerCode)> customerVehicles;
    // The seasonal change-over, on a plate (empty: the user types one).
    std::function<void(QWidget *owner, const QString &plate)> changeOver;
    // The tyre-set editor on a set: true when it closed with OK.
    std::function<bool(QWidget *owner, int setId)> tyreSetEditor;
    // The legacy data import.
    std::function<void(QWidget *owner)> legacyImport;
    // The agenda window kept for the run: its data opened on today, shown
    // until the user closes it, closed again.
    std::function<void()> agenda;
};

} // namespace rovenzia
