#pragma once

#include <QString>

// Messages that several windows show alike, written once.
inline const QString kRequiredData = QStringLiteral("Compilare i dati obbligatori!");
