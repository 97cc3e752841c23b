#pragma once

#include <QString>

class QLabel;
class QWidget;

// What the tyre-set windows draw around their four wheels.
namespace customers {

// The red "*" of a wheel whose tyre has a note. Hidden until then, it keeps
// its place so the wheels stay put when it shows.
QLabel *noteMarker(QWidget *parent, const QString &name);

// A bold centred caption beside the car: "ANT.", "POST.", "SX", "DX".
QLabel *wheelCaption(QWidget *parent, const QString &text);

} // namespace customers
