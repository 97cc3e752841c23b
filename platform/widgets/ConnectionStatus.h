#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace rovenzia {

// A widget's text in red, or back in the palette's own colour.
void setRed(QWidget *widget, bool red);

// The status label of a connection window, "lblConnDB": "KO" in bold red
// until a connection succeeds.
QLabel *connectionStatusLabel(QWidget *parent);

// A connection's outcome as the connection windows show it: "OK" in green or
// "KO" in red in the status label, the message in the error line, red on failure.
void showConnectionStatus(QLabel *status, QLineEdit *errors, bool connected, const QString &message);

} // namespace rovenzia
