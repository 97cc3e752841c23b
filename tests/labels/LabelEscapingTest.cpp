// Values that mean something in a label printer's language reach every shipped
// template as text to print: quotes, backslashes, line breaks, "^" and "~"
// never end a field, start a command or add a line of their own.
#include "tests/labels/LabelsFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The customer, vehicle, brand and location as the label prints them (a to z
// in capitals, line breaks as blanks).
const QByteArray Customer = "GOMME \"AL 2\\3\"^XZ^XA^PQ50~JA MARIO P999";
const QByteArray Vehicle = "FIAT_~ 500 L";
const QByteArray Brand = "MICH\"ELIN\\";
const QByteArray Location = "Ubicazione: A^B~C";

class LabelEscaping : public LabelsTest
{
protected:
    void SetUp() override
    {
        LabelsTest::SetUp();
        testDb.exec(u"update CLIENTI set RAGIONE_SOCIALE = :rs, NOME = :nome where CODICE_CLIENTE = '00001'"_s,
                    {{u"rs"_s, u"Gomme \"Al 2\\3\"^XZ^XA^PQ50~JA"_s}, {u"nome"_s, u"Mario\r\nP999"_s}});
        testDb.exec(u"update VEICOLI set MARCA = 'Fiat_~', MODELLO = :m where TARGA = 'AB123CD'"_s,
                    {{u"m"_s, u"500\nL"_s}});
        testDb.exec(u"update MARCHE set DESCRIZIONE = :d where COD_MARCA = 'MIC'"_s, {{u"d"_s, u"Mich\"elin\\"_s}});
        testDb.exec(u"update GOMME set UBICAZIONE = 'A^B~C' where ID_TRENO_GOMMA = 7"_s);
    }

    QByteArray label(const QString &folder, const QString &name)
    {
        return StockLabels(
                   database(), folder, [name] { return name; }, [] { return u"Nessuna"_s; })
            .BuildStockLabel(7, u"ANT_SX"_s);
    }
};

// EPL2: every quoted field, read as the printer reads it ("\" escapes the next
// character), ends with its line; gives the fields' texts.
QList<QByteArray> eplFields(const QByteArray &label)
{
    QList<QByteArray> fields;
    for (const QByteArray &line : label.split('\n')) {
        const QByteArray command = line.endsWith('\r') ? line.chopped(1) : line;
        const qsizetype open = command.indexOf('"');
        if (open < 0)
            continue;
        QByteArray text;
        qsizetype i = open + 1;
        for (; i < command.size() && command.at(i) != '"'; ++i) {
            if (command.at(i) == '\\')
                ++i;
            if (i < command.size())
                text += command.at(i);
        }
        EXPECT_EQ(i, command.size() - 1) << "the field ends before its line does: " << command.constData();
        fields << text;
    }
    return fields;
}

// ZPL: the data of every ^FD ... ^FS field, hex escapes of ^FH fields decoded.
QList<QByteArray> zplFields(const QByteArray &label)
{
    QList<QByteArray> fields;
    qsizetype fieldStart = 0;
    for (qsizetype at = label.indexOf("^FD"); at >= 0; at = label.indexOf("^FD", at)) {
        const qsizetype end = label.indexOf("^FS", at);
        if (end < 0)
            break;
        const bool hex = label.mid(fieldStart, at - fieldStart).contains("^FH");
        const QByteArray data = label.mid(at + 3, end - at - 3);
        QByteArray text;
        for (qsizetype i = 0; i < data.size(); ++i) {
            if (hex && data.at(i) == '_' && i + 2 < data.size()) {
                text += QByteArray::fromHex(data.mid(i + 1, 2));
                i += 2;
            } else {
                text += data.at(i);
            }
        }
        fields << text;
        at = fieldStart = end + 3;
    }
    return fields;
}

} // namespace

TEST_F(LabelEscaping, EveryShippedTemplatePrintsTheValuesAsText)
{
    const QString folder = QStringLiteral(ROVENZIA_SOURCE_DIR) + u"/templates"_s;
    const QStringList templates = QDir(folder).entryList({u"etichettaStock_*.txt"_s}, QDir::Files);
    ASSERT_GE(templates.size(), 3);
    for (const QString &name : templates) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray text = label(folder, name);
        const QByteArray original = LoadTextFile(folder + u'/' + name);
        EXPECT_EQ(text.count("\r\n"), original.count("\r\n")) << "no line of its own:\n" << text.constData();
        EXPECT_FALSE(text.contains("P999\r\n"));

        const bool zpl = original.contains("^XA");
        const QList<QByteArray> fields = zpl ? zplFields(text) : eplFields(text);
        for (const QByteArray &expected : {Customer, Vehicle, Location})
            EXPECT_TRUE(fields.contains(expected)) << expected.constData() << "\n" << text.constData();
        if (zpl) {
            EXPECT_EQ(text.count("^XA"), 1) << text.constData();
            EXPECT_EQ(text.count("^XZ"), 1) << text.constData();
            EXPECT_EQ(text.count("^PQ"), original.count("^PQ")) << text.constData();
            EXPECT_FALSE(text.contains('~')) << text.constData();
        } else {
            EXPECT_TRUE(fields.contains(Brand)) << text.constData();
            EXPECT_EQ(text.count("\r\nP"), original.count("\r\nP")) << text.constData();
        }
    }
}

// A ZPL field without ^FH cannot carry "^" or "~": they are left out; the
// field-hex indicator chosen by ^FH is escaped like them.
TEST_F(LabelEscaping, ZplFieldsWithoutHexLoseCommandCharacters)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"etichettaStock_Z.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("^XA\n^FO1,1^FD%UBICAZIONE%^FS\n^FO1,2^FH#^FD%MARCA VEICOLO%#41^FS\n^XZ\n");
    file.close();
    EXPECT_EQ(label(dir.path(), u"etichettaStock_Z.txt"_s),
              QByteArray("^XA\r\n^FO1,1^FDABC^FS\r\n^FO1,2^FH#^FDFIAT_#7E#41^FS\r\n^XZ\r\n"));
}
