/*
 * Table tests of legacy::connectionString in real and masked password modes, and of the order of
 * legacy::installedDrivers. Each case holds the connection settings as driver, server, user,
 * password and catalog, plus the two strings expected; an empty expected string means nothing is
 * built. The masked form always writes ten asterisks, whatever the password's length.
 */
#include "import/LegacySource.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using legacy::ConnectionSettings;
using legacy::Password;

namespace {

struct StringCase
{
    // Also used as the gtest case name, so it holds only letters, digits and underscores.
    const char *name;
    ConnectionSettings settings;
    // Expected with Password::Real; empty when that mode builds nothing.
    QString real;
    QString masked;
};

// Readable case names in test listings.
void PrintTo(const StringCase &c, std::ostream *os)
{
    *os << c.name;
}

// No members: the cases come through GetParam.
class ConnectionString : public ::testing::TestWithParam<StringCase>
{
};

TEST_P(ConnectionString, Builds)
{
    const StringCase &c = GetParam();
    // Both modes are checked on the same settings, so a case pins how the two differ.
    EXPECT_EQ(legacy::connectionString(c.settings, Password::Real), c.real);
    EXPECT_EQ(legacy::connectionString(c.settings, Password::Masked), c.masked);
}

// Only the FreeTDS prefix carries TDS_Version=7.3; the SQLite3 one does not.
const QString Tds = u"Driver={FreeTDS};Server=srv;TDS_Version=7.3;UID=calvetra;"_s;
const QString Lite = u"Driver={SQLite3};Server=srv;UID=calvetra;"_s;

// A missing user or server gives no string in either mode, a missing catalog drops Database=. A
// value with ';', an outer blank or a leading '{' is wrapped in braces. For other drivers an inner
// '}' is doubled: "a}b;c" becomes "{a}}b;c}". For FreeTDS it is kept as is, so "a}b;c}" becomes
// "{a}b;c}}", and a password holding "};" gets no real string at all.
INSTANTIATE_TEST_SUITE_P(
    LegacyImport, ConnectionString,
    ::testing::Values(
        StringCase{"FreeTds",
                   {u"FreeTDS"_s, u"srv"_s, u"calvetra"_s, u"segreta"_s, u"CALVETRA"_s},
                   Tds + u"PWD=segreta;Database=CALVETRA;"_s,
                   Tds + u"PWD=**********;Database=CALVETRA;"_s},
        StringCase{"OtherDriver",
                   {u"SQLite3"_s, u"srv"_s, u"calvetra"_s, u"segreta"_s, u"CALVETRA"_s},
                   Lite + u"PWD=segreta;Database=CALVETRA;"_s,
                   Lite + u"PWD=**********;Database=CALVETRA;"_s},
        StringCase{"EmptyUser", {u"FreeTDS"_s, u"srv"_s, QString(), u"segreta"_s, u"CALVETRA"_s}, QString(), QString()},
        StringCase{"EmptyServer",
                   {u"FreeTDS"_s, QString(), u"calvetra"_s, u"segreta"_s, u"CALVETRA"_s},
                   QString(),
                   QString()},
        // The masked string needs no password; the real one does.
        StringCase{"EmptyPassword",
                   {u"FreeTDS"_s, u"srv"_s, u"calvetra"_s, QString(), u"CALVETRA"_s},
                   QString(),
                   Tds + u"PWD=**********;Database=CALVETRA;"_s},
        StringCase{"EmptyCatalog",
                   {u"FreeTDS"_s, u"srv"_s, u"calvetra"_s, u"segreta"_s, QString()},
                   Tds + u"PWD=segreta;"_s,
                   Tds + u"PWD=**********;"_s},
        StringCase{"SemicolonInPassword",
                   {u"FreeTDS"_s, u"srv"_s, u"calvetra"_s, u"a;Server=evil"_s, QString()},
                   Tds + u"PWD={a;Server=evil};"_s,
                   Tds + u"PWD=**********;"_s},
        StringCase{"BraceInPassword",
                   {u"SQLite3"_s, u"srv"_s, u"calvetra"_s, u"a}b;c"_s, QString()},
                   Lite + u"PWD={a}}b;c};"_s,
                   Lite + u"PWD=**********;"_s},
        // FreeTDS reads "}}" as two characters and ends a braced value at "};".
        StringCase{"BraceInPasswordFreeTds",
                   {u"FreeTDS"_s, u"srv"_s, u"calvetra"_s, u"a}b;c}"_s, QString()},
                   Tds + u"PWD={a}b;c}};"_s,
                   Tds + u"PWD=**********;"_s},
        StringCase{"BraceSemicolonFreeTds",
                   {u"FreeTDS"_s, u"srv"_s, u"calvetra"_s, u"a};Server=evil"_s, QString()},
                   QString(),
                   Tds + u"PWD=**********;"_s},
        StringCase{"BraceSemicolonOtherDriver",
                   {u"SQLite3"_s, u"srv"_s, u"calvetra"_s, u"a};Server=evil"_s, QString()},
                   Lite + u"PWD={a}};Server=evil};"_s,
                   Lite + u"PWD=**********;"_s},
        StringCase{"OuterBlanksAndBraces",
                   {u"SQLite3"_s, u"srv"_s, u" mario"_s, u"{x"_s, u"CAT "_s},
                   u"Driver={SQLite3};Server=srv;UID={ mario};PWD={{x};Database={CAT };"_s,
                   u"Driver={SQLite3};Server=srv;UID={ mario};PWD=**********;Database={CAT };"_s}),
    [](const ::testing::TestParamInfo<StringCase> &info) { return std::string(info.param.name); });

TEST(LegacyDrivers, FreeTdsComesFirst)
{
    const QStringList drivers = legacy::installedDrivers();
    ASSERT_FALSE(drivers.isEmpty());
    // FreeTDS must head the list, and SQLite3, the driver of the other cases, must be offered too.
    EXPECT_EQ(drivers.first(), u"FreeTDS"_s);
    EXPECT_TRUE(drivers.contains(u"SQLite3"_s));
}

} // namespace
