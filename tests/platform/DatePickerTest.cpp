// The date box of the filter windows takes typed digits: a click on the day,
// the month or the year selects it, and the digits replace it.
#include "platform/widgets/DatePicker.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DatePicker, TypedDigitsReplaceTheClickedPart)
{
    rovenzia::DatePicker picker;
    picker.setDate(QDate(2025, 5, 7));
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    QLineEdit *line = picker.dateEdit()->findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    // "07/05/2025": the day, the month, the year.
    const struct
    {
        int position;
        QString digits;
    } parts[] = {{1, u"16"_s}, {4, u"11"_s}, {8, u"2026"_s}};
    for (const auto &part : parts) {
        const int x = line->fontMetrics().horizontalAdvance(line->text().left(part.position))
                      + line->textMargins().left() + 4;
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
        QTest::keyClicks(picker.dateEdit(), part.digits);
    }
    EXPECT_EQ(picker.date(), QDate(2026, 11, 16));
}
