// A label template is a file anyone can drop in the templates folder: one
// too large is refused with a message, and one full of placeholders is
// filled in one pass, however many there are.
#include "tests/labels/LabelsFixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LabelTemplateLimits : public LabelsTest
{
protected:
    QByteArray build(const QByteArray &text)
    {
        QFile file(folder.filePath(u"etichettaStock_FATTO.txt"_s));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        return StockLabels(
                   database(), folder.path(), [] { return u"etichettaStock_FATTO.txt"_s; }, [] { return u"Nessuna"_s; })
            .BuildStockLabel(7, u"ANT_SX"_s);
    }

    QTemporaryDir folder;
};

TEST_F(LabelTemplateLimits, TemplateLargerThanAMegabyteIsRefused)
{
    const QByteArray line = "A10,10,0,3,1,1,N,\"%TARGA%\"\n";
    QByteArray text;
    while (text.size() + line.size() <= MaxLabelTemplateBytes)
        text += line;
    EXPECT_EQ(messageOf([&] { build(text); }), u"<nothing thrown>"_s) << "a template of exactly the bound";
    text += QByteArray(MaxLabelTemplateBytes - text.size() + 1, 'x');
    EXPECT_EQ(messageOf([&] { build(text); }),
              u"Il modello di etichetta \"%1\" è troppo grande: sono ammessi al massimo 1024 KB."_s.arg(
                  folder.filePath(u"etichettaStock_FATTO.txt"_s)));
}

// ZPL, where each place asks which field it is in: a megabyte of
// placeholders takes well under a second (it took minutes when each place
// read the label from its start).
TEST_F(LabelTemplateLimits, TemplateOfPlaceholdersOnlyIsFilledInOnePass)
{
    QByteArray text = "^XA^FH^FD";
    while (text.size() < MaxLabelTemplateBytes - 16)
        text += "%TARGA%";
    QElapsedTimer timer;
    timer.start();
    const QByteArray label = build(text);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(label.count("AB123CD"), (MaxLabelTemplateBytes - 16 - 9 + 6) / 7);
    EXPECT_FALSE(label.contains("%TARGA%"));
}

} // namespace
