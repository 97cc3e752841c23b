// Opening a file just written: the opener is a real program (a small script
// standing in for xdg-open) whose exit status decides whether the user is
// told where the file is.
#include "platform/Shell.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/WrittenDocument.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using rovenzia::Dialogs;

namespace {

// Each test gets its own temporary folder for the opener script and the argument file it writes;
// TearDown clears the opener with an empty string and resets Dialogs.
class OpenDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Dialogs::reset();
    }
    void TearDown() override
    {
        rovenzia::setDocumentOpenerProgram(QString());
        Dialogs::reset();
    }

    // An opener that writes the argument it got, then does `body`.
    QString opener(const QString &body)
    {
        const QString path = dir.filePath(u"opener"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script saves its first argument into argumentFile before body runs, so an opener
        // that is then killed, or keeps running, has still recorded what it received.
        file.write(u"#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n"_s.arg(argumentFile(), body).toUtf8());
        file.close();
        // Owner read, write and execute, so the script can be run directly as the opener program.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    QString argumentFile() const { return dir.filePath(u"argument"_s); }
    QString argument() const
    {
        QFile file(argumentFile());
        // An absent file reads as an empty string, which then fails the comparison with the
        // document path.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(OpenDocumentTest, TheOpenersExitStatusDecides)
{
    struct Case
    {
        const char *label;
        QString body;
        bool opened;
    };
    const Case cases[] = {
        {"opened", u"exit 0"_s, true},
        {"no method available", u"echo 'xdg-open: no method available for opening' >&2; exit 3"_s, false},
        {"action failed", u"exit 4"_s, false},
        {"killed", u"kill -9 $$"_s, false},
        // A viewer kept in the foreground: the wait ends, the file is open.
        {"still running", u"sleep 20"_s, true},
    };
    // The space in the name checks that the path reaches the opener as one argument.
    const QString document = dir.filePath(u"certificato_AB 123.pdf"_s);
    for (const Case &c : cases) {
        // Removed before each case, so a file left by the previous case cannot pass the check.
        QFile::remove(argumentFile());
        rovenzia::setDocumentOpenerProgram(opener(c.body), 1500);
        QElapsedTimer clock;
        clock.start();
        // Exit status 0, or an opener still running when the wait ends, counts as opened; a
        // nonzero exit or a killed opener counts as not opened.
        EXPECT_EQ(rovenzia::openDocument(document), c.opened) << c.label;
        EXPECT_LT(clock.elapsed(), 10000) << c.label;
        EXPECT_EQ(argument(), document) << c.label;
    }
    // An opener program that does not exist also counts as not opened.
    rovenzia::setDocumentOpenerProgram(dir.filePath(u"missing-opener"_s), 1500);
    EXPECT_FALSE(rovenzia::openDocument(document));
}

TEST_F(OpenDocumentTest, WhenNothingOpensTheFileTheUserIsToldWhereItIs)
{
    const QString document = dir.filePath(u"report.pdf"_s);
    rovenzia::setDocumentOpenerProgram(opener(u"exit 3"_s));
    // When the opener fails, %1 in the message is replaced by the document path.
    rovenzia::openWrittenDocument(document, u"Salvato in %1, ma nessun programma ha potuto aprirlo."_s);
    ASSERT_EQ(Dialogs::shownMessages().size(), 1);
    EXPECT_EQ(Dialogs::shownMessages().front().kind, Dialogs::Kind::Information);
    EXPECT_EQ(Dialogs::shownMessages().front().text,
              u"Salvato in %1, ma nessun programma ha potuto aprirlo."_s.arg(document));

    Dialogs::reset();
    rovenzia::setDocumentOpenerProgram(opener(u"exit 0"_s));
    rovenzia::openWrittenDocument(document, u"Salvato in %1."_s);
    EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}
