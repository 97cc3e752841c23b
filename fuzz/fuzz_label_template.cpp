// A label template file and the values put into it. The input is the
// template, then (after a line "%%%%") the values, one per line, in the
// placeholders' order.
#include "FuzzSupport.h"

#include "platform/Errors.h"
#include "printing/LabelText.h"

#include <QList>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype split = input.indexOf("\n%%%%\n");
    const QByteArray templateBytes = split < 0 ? input : input.left(split);
    const QList<QByteArray> values = split < 0 ? QList<QByteArray>() : input.mid(split + 6).split('\n');

    QByteArray label;
    try {
        label = LoadTextFile(fuzz::file(u"etichettaStock_FUZZ.txt"_s, templateBytes));
    } catch (const rovenzia::Error &) {
        return 0;
    }
    static const char *const placeholders[] = {
        "%TARGA%",           "%UBICAZIONE%", "%TIPO GOMMA%",      "%MARCA%",           "%LARGH%",
        "%SPALLA%",          "%RAGGIO%",     "%CATEGORIA%",       "%RAGIONE SOCIALE%", "%MARCA VEICOLO%",
        "%MODELLO VEICOLO%", "%DATA STOCK%", "%POSIZIONE GOMMA%", "%LATO GOMMA%",      "%BATTISTRADA%",
    };
    QList<LabelField> fields;
    qsizetype i = 0;
    for (const char *placeholder : placeholders) {
        // Values are text of the database's columns: short, any character.
        const QString value = i < values.size() ? QString::fromUtf8(values.at(i).left(200)) : u"X"_s;
        fields.append({QByteArray(placeholder), value});
        ++i;
    }
    (void)fillLabel(label, fields);
    return 0;
}
