/*
 * Runs independent helper functions against fixed tables of inputs and expected results, printing
 * the failing input with each mismatch. Most tests are pure, except for a few. The settings test
 * writes to the shared settings store and deletes what it wrote for the one key it reads back. The
 * listing test builds its own temporary folder holding files, a subfolder and a bound Unix socket.
 * The date picker test drives a real widget through typed keys.
 */
#include "core/cvUtils.h"
#include "platform/Errors.h"
#include "platform/SettingsStore.h"
#include "platform/widgets/DatePicker.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UserInput.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

#include "tests/support/QtPrinters.h"

TEST(cvUtils, DatesForSql)
{
    // Month and day carry no leading zero, and the time of a date-time is dropped.
    EXPECT_EQ(DateToYMD(QDateTime(QDate(2024, 3, 5), QTime(17, 30))), u"2024-3-5"_s);
    EXPECT_EQ(DateToYMD(QDate(2023, 12, 25)), u"2023-12-25"_s);
    // An invalid date or date-time gives empty text, not a placeholder.
    EXPECT_EQ(DateToYMD(QDate()), QString());
    EXPECT_EQ(DateToYMD(QDateTime()), QString());

    // The literal wraps the date text in single quotes, so an invalid date yields two quotes with
    // nothing between.
    EXPECT_EQ(SqlDateLiteral(QDate(2024, 3, 5)), u"'2024-3-5'"_s);
    EXPECT_EQ(SqlDateLiteral(QDate()), u"''"_s);

    // The upper bound is one day past the last date: a last day of December rolls to the first of
    // January of the next year, and a last date on the 28th of a leap February becomes the 29th.
    // The text has one space at each end.
    const struct
    {
        QDate first, last;
        const char *sql;
    } between[] = {
        {{2024, 3, 1}, {2024, 3, 3}, " (DATA between '2024-3-1' and '2024-3-4') "},
        {{2024, 12, 1}, {2024, 12, 31}, " (DATA between '2024-12-1' and '2025-1-1') "},
        {{2024, 2, 1}, {2024, 2, 28}, " (DATA between '2024-2-1' and '2024-2-29') "},
        {{2024, 4, 1}, {2024, 4, 30}, " (DATA between '2024-4-1' and '2024-5-1') "},
        {QDate(), QDate(), " (DATA between '' and '') "},
    };
    for (const auto &c : between)
        EXPECT_EQ(SqlBetweenDates(u"DATA"_s, c.first, c.last), QString::fromUtf8(c.sql));
}

TEST(cvUtils, PadLeft)
{
    // A width shorter than the text, zero or negative leaves the text as it is; longer text is
    // never cut.
    const struct
    {
        const char *text;
        int width;
        const char *padded;
    } cases[] = {
        {"42", 5, "00042"},    {"123456", 5, "123456"}, {"", 5, "00000"},
        {"12345", 5, "12345"}, {"7", 0, "7"},           {"7", -3, "7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PadLeft(QString::fromUtf8(c.text), u'0', c.width), QString::fromUtf8(c.padded)) << c.text;
    EXPECT_EQ(PadLeft(u"ab"_s, u' ', 4), u"  ab"_s);
}

TEST(cvUtils, HexToColor)
{
    // The first hex pair is the low byte. F6 is 246, 83 is 131 times 256 and 16 is 22 times 65536,
    // so F68316 gives 1475574 in either letter case.
    const struct
    {
        const char *text;
        int colour;
    } cases[] = {
        {"F68316", 246 + 131 * 256 + 22 * 65536},
        {"f68316", 246 + 131 * 256 + 22 * 65536},
        {"04A5FB", 16491780},
        {"20CE16", 1494560},
        {"F6FD00", 65014},
        {"F68316zz", 1475574},                  // characters after the sixth are ignored
        {"F6831", 246 + 131 * 256 + 1 * 65536}, // a one-digit pair still reads
        {"000000", 0},
        {"FFFFFF", 16777215},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HexToColor(QString::fromUtf8(c.text)), c.colour) << c.text;

    // Fewer than five characters, non-hex digits, a space, a sign or a bad trailing character all
    // throw.
    for (const char *bad : {"", "F683", "GG0000", "F6 316", "F6-316", "F6831\xc3\xa8"})
        EXPECT_THROW(HexToColor(QString::fromUtf8(bad)), rovenzia::Error) << bad;
    // The message quotes the pair that failed to parse, with a $ prefix.
    try {
        HexToColor(u"GG0000"_s);
    } catch (const rovenzia::Error &error) {
        EXPECT_EQ(error.message(), u"'$GG' non è un valore intero valido"_s);
    }
}

// Where the program finds what it ships and keeps what it writes: the
// templates the build lays out, the documents in the user's own home, under
// the folder name the user looks for.
TEST(cvUtils, FoldersHoldWhatTheProgramReadsAndWrites)
{
    // File names are appended directly, so the templates folder text must end with a separator.
    for (const char *shipped : {"template_cert.pdf", "report.fr3", "etichette.fr3"})
        EXPECT_TRUE(QFile::exists(TemplatesFolder() + QString::fromLatin1(shipped))) << shipped;

    const QString documents = DocumentsFolder();
    EXPECT_TRUE(documents.startsWith(testsupport::homeFolder() + u'/')) << documents.toStdString();
    EXPECT_TRUE(documents.endsWith(u"/Rovenzia 3/Documenti/"_s)) << documents.toStdString();
    // Asking for the documents folder does not create it.
    EXPECT_FALSE(QFileInfo::exists(documents)) << "made by whoever writes into it, not by asking";

    // The temp folder also ends with a separator, and a file written there must open.
    QFile scratch(TempFolder() + u"prova.tmp"_s); // file names are appended as they are
    ASSERT_TRUE(scratch.open(QIODevice::WriteOnly)) << scratch.fileName().toStdString();
    scratch.remove();
}

// The wrappers over the settings store: no key means the program's own, and
// the names of a key come as lines. (Case, order and keys are the store's.)
TEST(cvUtils, SettingsGoUnderTheProgramsKeyAndNamesComeAsLines)
{
    // An empty key writes under the program's own key, which the direct read from the store
    // confirms.
    WriteSetting(u"Printer"_s, u"Zebra 2844"_s, QString());
    EXPECT_EQ(rovenzia::SettingsStore().read(u"Software\\Rovenzia3"_s, u"Printer"_s), u"Zebra 2844"_s);
    DeleteSetting(u"Printer"_s);
    // After deletion the read returns the given default.
    EXPECT_EQ(ReadSetting(u"Printer"_s, u"nessuna"_s), u"nessuna"_s);
    DeleteSetting(u"Printer"_s); // already gone: no error

    // Before any write the key has no names. Afterwards each name comes back ended by CR LF, the
    // last one included.
    const QString labels = u"\\Software\\Rovenzia3\\Labels"_s;
    EXPECT_EQ(ReadSettingNames(labels), QString());
    WriteSetting(u"Officina"_s, u"16491780"_s, labels);
    WriteSetting(u"Cambio Gomme"_s, u"1475574"_s, labels);
    WriteSetting(u"Tagliando"_s, u"65014"_s, labels);
    EXPECT_EQ(ReadSettingNames(labels), u"Officina\r\nCambio Gomme\r\nTagliando\r\n"_s);
}

TEST(cvUtils, FileVersionOfTheProgramOnly)
{
    // Starting every part at -1 shows whether the function writes it.
    int major = -1, minor = -1, release = -1, build = -1;
    GetFileVersion(QCoreApplication::applicationFilePath(), major, minor, release, build);
    EXPECT_EQ(major, ROVENZIA_VERSION_MAJOR);
    EXPECT_EQ(minor, ROVENZIA_VERSION_MINOR);
    EXPECT_EQ(release, ROVENZIA_VERSION_PATCH);
    EXPECT_EQ(build, ROVENZIA_VERSION_BUILD);

    // For a shell binary, a missing path or empty text, the test expects all four parts set to
    // zero.
    for (const QString &other : {u"/bin/sh"_s, u"/non/esiste.exe"_s, QString()}) {
        major = minor = release = build = -1;
        GetFileVersion(other, major, minor, release, build);
        EXPECT_EQ(major + minor + release + build, 0) << other.toStdString();
        EXPECT_EQ(major, 0);
    }
}

TEST(cvUtils, ListFiles)
{
    // The entries differ in letter case, a leading dot, an extra extension, brackets and type, so
    // each attribute and wildcard rule is tested apart from the others.
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const QString &name :
         {u"etichettaStock_ZEBRA 2844.txt"_s, u"etichettaStock_argox.txt"_s, u".etichettaStock_nascosto.txt"_s,
          u"etichettaStock_.txt.bak"_s, u"altro.txt"_s, u"etichettaStock_[1].txt"_s}) {
        QFile file(root + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(root).mkdir(u"etichettaStock_cartella.txt"_s);
    // A socket: a special entry that only faSysFile lists.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(root + u"/etichettaStock_socket.txt"_s);
    // The path plus its terminating zero must fit in sun_path; address was zero-filled, so the
    // copy needs no explicit terminator.
    ASSERT_LT(socketPath.size(), qsizetype(sizeof address.sun_path));
    memcpy(address.sun_path, socketPath.constData(), socketPath.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    const QString mask = root + u"/etichettaStock_*.txt"_s;
    // The order is [1], argox, ZEBRA, which matches a sort that ignores letter case; a
    // case-sensitive byte order would put ZEBRA first.
    const QStringList plain{u"etichettaStock_[1].txt"_s, u"etichettaStock_argox.txt"_s,
                            u"etichettaStock_ZEBRA 2844.txt"_s};
    const struct
    {
        const char *mask;
        int attributes;
        QStringList names;
    } cases[] = {
        {"/etichettaStock_*.txt", faReadOnly + faArchive, plain},
        {"/etichettaStock_*.txt", 0, plain},
        {"/etichettaStock_*.txt",
         faArchive + faDirectory,
         {u"etichettaStock_[1].txt"_s, u"etichettaStock_argox.txt"_s, u"etichettaStock_cartella.txt"_s,
          u"etichettaStock_ZEBRA 2844.txt"_s}},
        {"/etichettaStock_*.txt",
         faArchive + faSysFile,
         {u"etichettaStock_[1].txt"_s, u"etichettaStock_argox.txt"_s, u"etichettaStock_socket.txt"_s,
          u"etichettaStock_ZEBRA 2844.txt"_s}},
        {"/*nascosto.txt", faReadOnly + faArchive, {}},
        {"/*nascosto.txt", faReadOnly + faArchive + faHidden, {u".etichettaStock_nascosto.txt"_s}},
        {"/altr?.txt", faArchive, {u"altro.txt"_s}},
    };
    // Without the directory or system attribute, the subfolder and the socket are left out. Dot
    // files appear only with faHidden, ? matches one character, and .txt.bak never matches the
    // .txt mask.
    for (const auto &c : cases) {
        QStringList list;
        ListFiles(list, root + QString::fromUtf8(c.mask), c.attributes);
        EXPECT_EQ(list, c.names) << c.mask << " " << c.attributes;
    }

    // Appends without clearing: twice gives every file twice.
    QStringList list{u"prima"_s};
    // 33 lists the same three plain files as the first case.
    ListFiles(list, mask, 33);
    ListFiles(list, mask, 33);
    EXPECT_EQ(list, QStringList{u"prima"_s} + plain + plain);

    QStringList upper;
    // Masks match in any letter case, and names come back with their case on disk.
    ListFiles(upper, root + u"/ETICHETTASTOCK_Z*.TXT"_s, 33);
    EXPECT_EQ(upper, QStringList{u"etichettaStock_ZEBRA 2844.txt"_s});

    QStringList none{u"resta"_s};
    // No match and a missing folder both leave the list as it was, without failing.
    ListFiles(none, root + u"/nessuno_*.txt"_s, 33);
    ListFiles(none, root + u"/cartella_mancante/*.txt"_s, 33);
    EXPECT_EQ(none, QStringList{u"resta"_s});
    ::close(fd);
}

TEST(cvUtils, DatePickerChecked)
{
    // A freshly built picker has no check box.
    rovenzia::DatePicker picker;
    EXPECT_TRUE(DatePickerChecked(&picker)); // no check box: it always holds a date

    // The check box state drives both the helper's result and whether the inner date edit is
    // enabled.
    picker.setShowCheckbox(true);
    picker.setChecked(false);
    EXPECT_FALSE(DatePickerChecked(&picker));
    EXPECT_FALSE(picker.dateEdit()->isEnabled());
    picker.setChecked(true);
    EXPECT_TRUE(DatePickerChecked(&picker));
    EXPECT_TRUE(picker.dateEdit()->isEnabled());

    // A date typed into the box is the picker's date.
    picker.show();
    // The date is typed through the widget, so both the picker's date and the zero-padded
    // day/month/year text come from user input.
    QDateEdit *edit = picker.dateEdit();
    testsupport::typeDate(edit, QDate(2024, 3, 5));
    EXPECT_EQ(picker.date(), QDate(2024, 3, 5));
    EXPECT_EQ(edit->text(), u"05/03/2024"_s);
    // A null picker counts as unchecked.
    EXPECT_FALSE(DatePickerChecked(nullptr));
}
