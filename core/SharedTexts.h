#pragma once

#include <QString>

// Messages that several windows show alike, written once.
inline const QString kDatiObbligatori = QStringLiteral("Compilare i dati obbligatori!");
