/*
 * Checks the Italian number, money, colour and date helpers of locale_it. Amounts round half away
 * from zero on the decimal text, so a typed 2.675 gives 2,68 although its double lies just below.
 * A result that shows as zero loses its minus, and NaN or infinity give an empty string. Typed
 * numbers take a comma or a dot as the decimal mark, and the FromText helpers throw
 * rovenzia::Error with an Italian message where parseDecimal returns nullopt.
 */
#include "platform/Locale.h"

#include "platform/Errors.h"
#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

TEST(Locale, AmountsRoundHalfAwayFromZeroOnTheDecimalText)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {2.675, "2,68"}, // binary value 2.67499999...: the typed text decides
        {1.005, "1,01"},
        {-2.675, "-2,68"},
        {0.125, "0,13"},
        {-0.005, "-0,01"},
        {2.5, "2,50"},
        {2.674, "2,67"},
        {0.1 + 0.2, "0,30"},
        {9.995, "10,00"},
        {999.995, "1000,00"},
        {1234567.891, "1234567,89"},
        {0.0, "0,00"},
        {-0.0, "0,00"},
        {-0.001, "0,00"}, // no "-0,00"
        {1e20, "100000000000000000000,00"},
    };
    // A carry runs through every digit, so 9.995 becomes 10,00 and 999.995 becomes 1000,00; amount
    // adds no thousands grouping.
    for (const auto &c : cases)
        EXPECT_EQ(locale_it::amount(c.value), QString::fromUtf8(c.text)) << c.value;

    // With zero decimals, 2.5 and -2.5 round away from zero to 3 and -3; the third argument
    // replaces the comma as the decimal mark.
    EXPECT_EQ(locale_it::fixed(2.5, 0), u"3"_s);
    EXPECT_EQ(locale_it::fixed(-2.5, 0), u"-3"_s);
    EXPECT_EQ(locale_it::fixed(3.14159, 3, u'.'), u"3.142"_s);
    EXPECT_EQ(locale_it::amount(std::numeric_limits<double>::quiet_NaN()), QString());
}

// Money as lists and documents show it: grouped thousands, the euro sign
// before the digits and the minus before both.
TEST(Locale, MoneyAndGroupedNumbers)
{
    struct Case
    {
        double value;
        const char *money;
        const char *grouped;
    };
    const Case cases[] = {
        {1234.567, "€ 1.234,57", "1.234,57"},
        {-1234.567, "-€ 1.234,57", "-1.234,57"},
        {999.995, "€ 1.000,00", "1.000,00"},
        {89.9, "€ 89,90", "89,90"},
        {1234567.891, "€ 1.234.567,89", "1.234.567,89"},
        {-0.001, "€ 0,00", "0,00"}, // no minus for what shows as zero
        {1e20, "€ 100.000.000.000.000.000.000,00", "100.000.000.000.000.000.000,00"},
    };
    // money puts the minus before the euro sign and a space after the sign; grouped puts a dot
    // between every three integer digits.
    for (const Case &c : cases) {
        EXPECT_EQ(locale_it::money(c.value), QString::fromUtf8(c.money)) << c.value;
        EXPECT_EQ(locale_it::grouped(c.value, 2), QString::fromUtf8(c.grouped)) << c.value;
    }
    EXPECT_EQ(locale_it::money(std::numeric_limits<double>::infinity()), QString());
}

// Every digit the double needs is kept: 0.1 + 0.2 shows as 0.30000000000000004, 3.0 as 3, and 1e21
// is written out in full with no exponent.
TEST(Locale, ShortestDecimalText)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {2.5, "2.5"},
        {0.1, "0.1"},
        {3.0, "3"},
        {205.0, "205"},
        {-0.0, "0"},
        {0.0000001, "0.0000001"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-7.25, "-7.25"},
        {1e21, "1000000000000000000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(locale_it::shortestDecimal(c.value), QString::fromUtf8(c.text)) << c.value;
    EXPECT_EQ(locale_it::shortestDecimal(3.5, u','), u"3,5"_s);
    EXPECT_EQ(locale_it::shortestDecimal(std::numeric_limits<double>::infinity()), QString());
}

TEST(Locale, TypedNumbers)
{
    const struct
    {
        const char *text;
        std::optional<double> value;
    } decimals[] = {
        {" 2,5 ", 2.5},
        {"2.5", 2.5},
        {"-7", -7.0},
        {",5", 0.5},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"2,5 euro", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.234,50", 1234.5},
        {"1.234.567", 1234567.0},
        {"-12.345,", -12345.0},
        {"1.23,4", std::nullopt},
        {"12.34.5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
    };
    // A single dot, as in 2.5, is a decimal mark; dots before a comma, or repeated, group
    // thousands, so 1.234,50 is 1234.5, while 1.23,4 and 12.34.5 are refused. Trailing words, two
    // commas, nan and inf give nullopt.
    for (const auto &c : decimals)
        EXPECT_EQ(locale_it::parseDecimal(QString::fromUtf8(c.text)), c.value) << c.text;

    EXPECT_EQ(locale_it::integerFromText(u" 42 "_s), 42);
    EXPECT_EQ(locale_it::largeIntegerFromText(u"9876543210"_s), 9876543210LL);
    EXPECT_DOUBLE_EQ(locale_it::decimalFromText(u"3,25"_s), 3.25);
    const struct
    {
        const char *text;
        const char *message;
    } refused[] = {
        {"due", "'due' non è un valore intero valido"},
        {"9876543210", "'9876543210' non è un valore intero valido"}, // beyond an int
        {"2,5", "'2,5' non è un valore intero valido"},
    };
    // Each refused text throws rovenzia::Error with a message that quotes it; 9876543210 fails
    // only the int reading, since largeIntegerFromText accepts it.
    for (const auto &c : refused) {
        try {
            locale_it::integerFromText(QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text;
        } catch (const rovenzia::Error &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_THROW(locale_it::decimalFromText(u"largo"_s), rovenzia::Error);

    // generalDecimal keeps fewer significant digits than shortestDecimal, so 0.1 + 0.2 reads 0.3,
    // and it switches to an exponent for 1e20.
    EXPECT_EQ(locale_it::generalDecimal(0.1 + 0.2), u"0.3"_s);
    EXPECT_EQ(locale_it::generalDecimal(7.5, u','), u"7,5"_s);
    EXPECT_EQ(locale_it::generalDecimal(1e20), u"1e+20"_s);
}

TEST(Locale, WindowsColourValues)
{
    const struct
    {
        int value;
        QColor colour;
    } cases[] = {
        {0, QColor(0, 0, 0)},
        {255, QColor(255, 0, 0)},
        {65280, QColor(0, 255, 0)},
        {16711680, QColor(0, 0, 255)},
        {16777215, QColor(255, 255, 255)},
        {1475574, QColor(246, 131, 22)},
        {16491780, QColor(4, 165, 251)},
        {536870911, QColor()},
    };
    // Windows colour integers hold red in the low byte, green in the next and blue in the third,
    // so 65280 is green and 16711680 is blue. Each case is checked both ways, including clNone,
    // which maps to an invalid QColor.
    for (const auto &c : cases) {
        EXPECT_EQ(locale_it::colorFromWindows(c.value), c.colour) << c.value;
        EXPECT_EQ(locale_it::colorToWindows(c.colour), c.value) << c.value;
    }
    EXPECT_EQ(locale_it::clNone, 536870911);
    // -1, and 0x1000000 just past the three colour bytes, both give an invalid colour.
    EXPECT_FALSE(locale_it::colorFromWindows(-1).isValid());
    EXPECT_FALSE(locale_it::colorFromWindows(0x1000000).isValid());
    // Alpha is dropped when a colour becomes its Windows value.
    EXPECT_EQ(locale_it::colorToWindows(QColor(246, 131, 22, 10)), 1475574);
}

TEST(Locale, ItalianDates)
{
    EXPECT_EQ(locale_it::formatDate(QDate(2024, 3, 5)), u"05/03/2024"_s);
    EXPECT_EQ(locale_it::formatDate(QDate()), QString());
    EXPECT_EQ(locale_it::formatTime(QTime(7, 5, 9)), u"07:05:09"_s);
    // The day is prefixed by the abbreviated Italian weekday: 10 March 2024 is a Sunday, dom.
    EXPECT_EQ(locale_it::formatDayDate(QDate(2024, 3, 10)), u"dom 10/03/2024"_s);
    EXPECT_EQ(locale_it::formatDayDateTime(QDateTime(QDate(2024, 3, 5), QTime(17, 30))), u"mar 05/03/2024 17:30"_s);
    // An invalid date or date-time formats as an empty string.
    EXPECT_EQ(locale_it::formatDayDateTime(QDateTime()), QString());
}
