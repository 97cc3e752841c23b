#include "platform/SettingsStore.h"
#include "platform/Errors.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/SmallFilesystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using rovenzia::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString folder() const { return root.path() + u"/config/Rovenzia"_s; }
    SettingsStore store() const { return SettingsStore(folder()); }
    const QString key = u"Software\\Rovenzia3"_s;
};

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

} // namespace

TEST_F(SettingsStoreTest, AnyNameAndValueRoundTrips)
{
    const QList<std::pair<QString, QString>> cases = {
        {u"Server SMTP"_s, u"smtp.example.it"_s},
        {u"DEBUG STAMPA"_s, u"1"_s},
        {u"a/b\\c"_s, u"x/y"_s},
        {u"nome=valore"_s, u"a=b"_s},
        {u"riga\nnuova"_s, u"primo\r\nsecondo"_s},
        {u"Città \"virgolette\" [sezione]"_s, u"àèìòù €"_s},
        {u"#commento;"_s, u""_s},
        {u"tab\tnul"_s + QChar(0), QString(QChar(0)) + u"\u0001"_s},
        {u""_s, u"valore predefinito"_s},
    };
    for (const auto &[name, value] : cases)
        store().write(key, name, value);

    const SettingsStore fresh(folder());
    for (const auto &[name, value] : cases)
        EXPECT_EQ(fresh.read(key, name, u"?"_s), value) << name.toStdString();
    EXPECT_EQ(fresh.names(key).size(), cases.size());
}

TEST_F(SettingsStoreTest, NamesIgnoreCaseAndKeepTheirOrder)
{
    store().write(key, u"Zeta"_s, u"1"_s);
    store().write(key, u"Printer"_s, u"Zebra"_s);
    store().write(key, u"Alfa"_s, u"2"_s);
    store().write(key, u"PRINTER"_s, u"Laser"_s); // same value, keeps name and place

    EXPECT_EQ(store().names(key), (QStringList{u"Zeta"_s, u"Printer"_s, u"Alfa"_s}));
    EXPECT_EQ(store().read(key, u"printer"_s), u"Laser"_s);

    store().remove(key, u"zeta"_s);
    store().write(key, u"Zeta"_s, u"3"_s);
    EXPECT_EQ(store().names(key), (QStringList{u"Printer"_s, u"Alfa"_s, u"Zeta"_s}));
}

TEST_F(SettingsStoreTest, KeysAreTheRegistrysKeys)
{
    store().write(u"\\Software\\Rovenzia3"_s, u"Host"_s, u"10.0.0.1"_s);
    EXPECT_EQ(store().read(u"Software\\Rovenzia3"_s, u"Host"_s), u"10.0.0.1"_s);
    EXPECT_EQ(store().read(u"\\software\\ROVENZIA3\\"_s, u"Host"_s), u"10.0.0.1"_s);
    // A sub-key and a look-alike key are separate keys.
    EXPECT_EQ(store().read(u"\\Software\\Rovenzia3\\Labels"_s, u"Host"_s, u"-"_s), u"-"_s);
    EXPECT_EQ(store().read(u"\\Software\\Rovenzia3_Labels"_s, u"Host"_s, u"-"_s), u"-"_s);
    EXPECT_NE(store().fileForKey(u"Software\\Rovenzia3\\Labels"_s),
              store().fileForKey(u"Software\\Rovenzia3_Labels"_s));
    EXPECT_NE(store().fileForKey(u"Software\\Rovenzia3\\Labels"_s),
              store().fileForKey(u"Software\\Rovenzia3%5CLabels"_s));
}

TEST_F(SettingsStoreTest, ReadingAMissingKeyCreatesItEmpty)
{
    const QString calvetra = u"\\Software\\Calvetra"_s;
    const QString file = store().fileForKey(calvetra);
    ASSERT_FALSE(QFile::exists(file));

    EXPECT_EQ(store().read(calvetra, u"Server"_s, u"predefinito"_s), u"predefinito"_s);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(store().names(calvetra).isEmpty());

    store().remove(calvetra, u"non esiste"_s); // no error
    EXPECT_TRUE(store().names(calvetra).isEmpty());
}

TEST_F(SettingsStoreTest, FilesAreReadableByTheirOwnerOnly)
{
    store().write(key, u"Password"_s, u"segreta"_s);
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(store().fileForKey(key)), 0600u);

    // A rewrite keeps the file private and leaves no temporary file behind.
    store().write(key, u"Password"_s, u"altra"_s);
    EXPECT_EQ(modeOf(store().fileForKey(key)), 0600u);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(SettingsStoreTest, ACorruptFileReadsAsDefaultsAndIsNeverOverwritten)
{
    store().write(key, u"Host"_s, u"server1"_s);
    const QString file = store().fileForKey(key);
    const QList<QByteArray> damaged = {
        "{\"values\": [[\"Host\", \"server1\"]", // cut short
        "[[\"Host\", \"server1\"]]",             // not the expected shape
        "{\"values\": [[\"Host\", 42]]}",        // a value that is no text
        QByteArray("\x00\xff\xfe garbage", 12),
    };
    for (const QByteArray &content : damaged) {
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(content);
        }
        EXPECT_EQ(store().read(key, u"Host"_s, u"predefinito"_s), u"predefinito"_s);
        EXPECT_TRUE(store().names(key).isEmpty());
        EXPECT_THROW(store().write(key, u"Host"_s, u"server2"_s), rovenzia::Error);
        EXPECT_THROW(store().remove(key, u"Host"_s), rovenzia::Error);

        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), content);
    }
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeCreatedGivesDefaultsAndAnError)
{
    // A file where the folder should be.
    QFile blocker(folder());
    QDir().mkpath(root.path() + u"/config"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_EQ(store().read(key, u"Host"_s, u"predefinito"_s), u"predefinito"_s);
    try {
        store().write(key, u"Host"_s, u"server1"_s);
        FAIL() << "no error";
    } catch (const rovenzia::Error &error) {
        EXPECT_FALSE(error.message().contains(u"server1"_s));
    }
}

// A save that cannot write everything fails with a message and leaves the
// previous file whole: a full disk must not empty the settings (at the next
// start the server would be forgotten without a word).
TEST_F(SettingsStoreTest, AFullDiskFailsAndKeepsThePreviousFile)
{
    testsupport::SmallFilesystem disk(16);
    if (!disk.ok())
        GTEST_SKIP() << disk.why().toStdString();
    const SettingsStore onDisk(disk.path() + u"/Rovenzia"_s);
    onDisk.write(key, u"Host"_s, u"server.officina"_s);
    onDisk.write(key, u"DatabaseName"_s, u"/dati/ROVENZIA.FDB"_s);
    QFile file(onDisk.fileForKey(key));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    disk.fill();
    try {
        onDisk.write(key, u"Host"_s, u"altro.server"_s);
        FAIL() << "a save on a full disk reported success";
    } catch (const rovenzia::Error &error) {
        EXPECT_TRUE(error.message().startsWith(u"Impossibile scrivere le impostazioni"_s))
            << error.message().toStdString();
    }
    EXPECT_THROW(onDisk.write(key, u"Nuovo"_s, QString(64, u'x')), rovenzia::Error);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(onDisk.read(key, u"Host"_s), u"server.officina"_s);
    EXPECT_EQ(onDisk.read(key, u"DatabaseName"_s), u"/dati/ROVENZIA.FDB"_s);
    // No temporary file is left to fill the disk further.
    EXPECT_EQ(QDir(onDisk.folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A file far larger than settings ever are, or a folder in the file's place,
// reads as empty at no cost and is named in the store's report; neither is
// ever written over, and a save that would make such a file is refused.
TEST_F(SettingsStoreTest, AHugeFileOrAFolderIsReportedAndLeftAlone)
{
    const QString file = store().fileForKey(key);
    QDir().mkpath(folder());
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("{\"values\": [[\"Host\", \"");
        out.write(QByteArray(SettingsStore::MaxFileSize, 'x'));
        out.write("\"]]}");
    }
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(store().read(key, u"Host"_s, u"predefinito"_s), u"predefinito"_s);
    EXPECT_EQ(store().state(key), SettingsStore::FileState::TooLarge);
    EXPECT_TRUE(store().problem(key).startsWith(u"Il file delle impostazioni \"%1\" è troppo grande"_s.arg(file)))
        << store().problem(key).toStdString();
    EXPECT_THROW(store().write(key, u"Host"_s, u"server2"_s), rovenzia::Error);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_GT(QFileInfo(file).size(), SettingsStore::MaxFileSize);

    QFile::remove(file);
    QDir().mkpath(file);
    EXPECT_EQ(store().read(key, u"Host"_s, u"predefinito"_s), u"predefinito"_s);
    EXPECT_EQ(store().problem(key), u"Il file delle impostazioni \"%1\" non si può leggere"_s.arg(file));
    EXPECT_THROW(store().write(key, u"Host"_s, u"server2"_s), rovenzia::Error);
    EXPECT_TRUE(QFileInfo(file).isDir());
    QDir(file).removeRecursively();

    // Values that would not fit a readable file are not saved at all.
    store().write(key, u"Host"_s, u"server1"_s);
    EXPECT_THROW(store().write(key, u"Enorme"_s, QString(SettingsStore::MaxFileSize, u'x')), rovenzia::Error);
    EXPECT_EQ(store().names(key), QStringList{u"Host"_s});
}

// Many values cost one reading and one writing, whatever their number.
TEST_F(SettingsStoreTest, ManyValuesAreWrittenAndReadInOnePass)
{
    QList<rovenzia::SettingsValues::Entry> entries;
    for (int i = 0; i < 20'000; ++i)
        entries.append({u"Etichetta %1"_s.arg(i), QString::number(i)});
    QElapsedTimer clock;
    clock.start();
    store().write(key, entries);
    const rovenzia::SettingsValues values = store().values(key);
    for (int i = 0; i < 20'000; ++i)
        ASSERT_EQ(values.value(u"ETICHETTA %1"_s.arg(i)), QString::number(i));
    store().remove(key, {u"etichetta 0"_s, u"Etichetta 19999"_s, u"non esiste"_s});
    // A reading per value took minutes; one pass takes well under a second
    // (several under the sanitizers on a busy machine).
    EXPECT_LT(clock.elapsed(), testsupport::kAddressSanitizer ? 60'000 : 15'000);
    const QStringList names = store().names(key);
    EXPECT_EQ(names.size(), 19'998);
    EXPECT_EQ(names.first(), u"Etichetta 1"_s);
    EXPECT_EQ(names.last(), u"Etichetta 19998"_s);
}
