// Settings files the program cannot use as they are: too large, damaged, a
// folder in place of the file, or merely long. The start-up stays quick,
// says which file and why, runs on the defaults and leaves the file alone
// until the user agrees to replace it.
#include "StartupFixture.h"

#include "agenda/PersLabelsU.h"
#include "app/Program.h"
#include "core/Settings.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

// A valid file of `count` entries, as the store writes it.
QByteArray settingsFile(const QString &key, int count, int valueSize = 8)
{
    // Builds JSON with a "key" and a "values" array of [label, value] pairs; only backslashes in
    // key are escaped. Entry i holds "Etichetta i" and the digit i % 10 repeated valueSize times,
    // so count 2 gives ["Etichetta 0", "00000000"] and ["Etichetta 1", "11111111"].
    QByteArray text = "{\n    \"key\": \"" + key.toUtf8().replace("\\", "\\\\") + "\",\n    \"values\": [\n";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\n" : "") + QByteArray("        [\"Etichetta ") + QByteArray::number(i) + "\", \""
                + QByteArray::number(i % 10).repeated(valueSize) + "\"]";
    return text + "\n    ]\n}\n";
}

// Each test starts and ends with no settings or backup files for either key and an empty dialog
// log.
class DamagedSettings : public testsupport::DatabaseTest
{
protected:
    const rovenzia::SettingsStore store;

    void SetUp() override
    {
        rovenzia::Dialogs::setScripted(true);
        rovenzia::Dialogs::reset();
        clearFiles();
        rovenzia::settings::write(rovenzia::settings::SplashHold, u"100"_s);
        WriteSetting(u"DatabaseName"_s, testDb.path());
    }
    void TearDown() override
    {
        destroyLongLivedWindows();
        rovenzia::Dialogs::reset();
        clearFiles();
    }
    // Removes each key's file in either form it may take, a folder through removeRecursively or a
    // file through QFile::remove, and likewise every sibling whose name is the file's name plus a
    // dot and more, such as the .danneggiato- backups.
    void clearFiles() const
    {
        for (const QString &key : {defaultSettingsKey(), rovenzia::settings::labels::storeKey()}) {
            const QString file = store.fileForKey(key);
            QDir(file).removeRecursively();
            QFile::remove(file);
            const QDir folder(store.folder());
            for (const QString &backup : folder.entryList({QFileInfo(file).fileName() + u".*"_s},
                                                          QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                QDir(folder.filePath(backup)).removeRecursively();
                QFile::remove(folder.filePath(backup));
            }
        }
    }
    // Writes content as the file of key, creating the store's folder first; Truncate leaves no
    // tail of an older, longer file.
    void place(const QString &key, const QByteArray &content) const
    {
        QDir().mkpath(store.folder());
        QFile f(store.fileForKey(key));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // Starts the program and lets its first events run; gives how long it took.
    qint64 start() const
    {
        QElapsedTimer clock;
        clock.start();
        startUp();
        // Five passes of the event loop let events queued during start-up run before the caller
        // checks; the time returned is in milliseconds.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return clock.elapsed();
    }
    // Gives the text of the first warning box that names file, or an empty string if none did.
    QString warningNaming(const QString &file) const
    {
        for (const auto &box : rovenzia::Dialogs::shownMessages())
            if (box.kind == rovenzia::Dialogs::Kind::Warning && box.text.contains(file))
                return box.text;
        return {};
    }
};

struct BadFile
{
    const char *name;
    bool labels; // the labels' key, else the program's
    // Creates the bad file at the path it is given; the store's folder already exists.
    std::function<void(const QString &path)> make;
    // Words the start-up warning must contain.
    QString reason;
};

void PrintTo(const BadFile &c, std::ostream *os)
{
    *os << c.name;
}

class BadSettingsFile : public DamagedSettings, public ::testing::WithParamInterface<BadFile>
{
};

// A folder cannot be opened for reading, so it gives the marker "(cartella)"; comparing before and
// after then checks that the folder is still there.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cartella)");
}

} // namespace

TEST_P(BadSettingsFile, IsReportedAtStartUpAndKeptUntilTheUserAgrees)
{
    const BadFile &c = GetParam();
    const QString key = c.labels ? rovenzia::settings::labels::storeKey() : defaultSettingsKey();
    const QString file = store.fileForKey(key);
    QDir().mkpath(store.folder());
    c.make(file);
    const QByteArray before = contentOf(file);

    // Start-up stays under 15 seconds even with the 50 MB file.
    EXPECT_LT(start(), 15'000);
    ASSERT_NE(programMainMenu(), nullptr);
    EXPECT_TRUE(programMainMenu()->isVisible());
    const QString warning = warningNaming(file);
    EXPECT_TRUE(warning.contains(c.reason)) << warning.toStdString();
    EXPECT_TRUE(warning.contains(u"valori predefiniti"_s)) << warning.toStdString();
    EXPECT_EQ(contentOf(file), before) << "nothing is written over the file";

    // The program runs on the defaults: the labels window shows its own.
    EXPECT_EQ(programLabelStore()->GetLabel(0).name, u"Cambio Gomme"_s);

    // Closing the windows that save into the key asks first; No keeps the file.
    auto save = [&] {
        if (c.labels)
            testsupport::part<QPushButton>(*programLabelStore(), u"btnOk"_s)->click();
        else
            testsupport::part<QPushButton>(*programConfigWindow(), u"btnEsci"_s)->click();
    };
    // The queued No answers the question asked on closing the window; the file must stay as it
    // was.
    rovenzia::Dialogs::queueAnswer(QMessageBox::No);
    save();
    EXPECT_EQ(contentOf(file), before);
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    save();
    EXPECT_FALSE(store.isDamaged(key));
    EXPECT_FALSE(store.names(key).isEmpty());
    const QStringList backups = QDir(store.folder())
                                    .entryList({QFileInfo(file).fileName() + u".danneggiato-*"_s},
                                               QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(contentOf(store.folder() + u'/' + backups.first()), before);
}

INSTANTIATE_TEST_SUITE_P(Startup, BadSettingsFile,
                         ::testing::Values(BadFile{"MainFileOfFiftyMegabytes", false,
                                                   [](const QString &path) {
                                                       QFile f(path);
                                                       ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                                       // 1,000 entries of 51,200 digits each make a file of
                                                       // about 51 MB.
                                                       f.write(settingsFile(defaultSettingsKey(), 1000, 50 * 1024));
                                                   },
                                                   u"è troppo grande"_s},
                                           BadFile{"MainFileDamaged", false,
                                                   [](const QString &path) {
                                                       QFile f(path);
                                                       ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                                       // Not valid JSON.
                                                       f.write("{ danneggiato");
                                                   },
                                                   u"è danneggiato"_s},
                                           BadFile{"AFolderInPlaceOfTheMainFile", false,
                                                   [](const QString &path) {
                                                       // The file is removed first so mkpath can create a
                                                       // folder at its path.
                                                       QFile::remove(path);
                                                       QDir().mkpath(path);
                                                   },
                                                   u"non si può leggere"_s},
                                           BadFile{"LabelsFileDamaged", true,
                                                   [](const QString &path) {
                                                       QFile f(path);
                                                       ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                                       // Valid JSON, but without the "key" field
                                                       // settingsFile writes and with a number as the
                                                       // value, and still expected to be reported as
                                                       // damaged.
                                                       f.write("{\"values\": [[\"Importante\", 1]]}");
                                                   },
                                                   u"è danneggiato"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

// Thousands of labels cost one reading of their file, not one per label.
TEST_F(DamagedSettings, ALabelsFileOfTwentyThousandEntriesStartsAtOnce)
{
    // A valid file of 20,000 entries, each value eight digits.
    place(rovenzia::settings::labels::storeKey(), settingsFile(rovenzia::settings::labels::storeKey(), 20'000));
    EXPECT_LT(start(), 15'000);
    // A sound file, however long, raises no message.
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty());
    EXPECT_EQ(programLabelStore()->GetLabel(0).name, u"Etichetta 0"_s);
    EXPECT_EQ(programLabelStore()->GetLabel(9).name, u"Etichetta 9"_s);
    // Label 3's value "33333333" comes back as its colour.
    EXPECT_EQ(programLabelStore()->GetLabel(3).color, 33333333);

    // Saving the labels rewrites the file once, whole.
    QElapsedTimer clock;
    clock.start();
    testsupport::part<QPushButton>(*programLabelStore(), u"btnOk"_s)->click();
    // Saving must finish in under five seconds and keep all 20,000 names.
    EXPECT_LT(clock.elapsed(), 5'000);
    EXPECT_EQ(store.names(rovenzia::settings::labels::storeKey()).size(), 20'000);
}
