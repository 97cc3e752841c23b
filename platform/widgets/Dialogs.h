#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QApplication;
class QWidget;

namespace rovenzia {

// Every message box, question and file dialog of the program goes through
// here, so that tests can script the answers and read what was shown.
//
// Scripted mode (on by default under the offscreen platform, where no user
// can answer): nothing modal is ever shown. Each box is recorded and answered
// from the queue; with an empty queue it gets its default answer: Ok for a
// message, No for a Yes/No question, Cancel for Yes/No/Cancel and no file
// name for a file dialog. Outside scripted mode a queued answer is still used
// first, without showing the box.
class Dialogs
{
public:
    enum class Kind { Plain, Information, Warning, Error, Question, OpenFile, SaveFile };

    struct Shown
    {
        Kind kind;
        QString caption;
        QString text;
        // The button answered, or for file dialogs the file name given
        // (empty when cancelled).
        QMessageBox::StandardButton answer;
        QString fileName;
    };

    static void plain(const QString &text, const QString &caption = defaultCaption(), QWidget *parent = nullptr);
    static void information(const QString &text, const QString &caption = defaultCaption(), QWidget *parent = nullptr);
    static void warning(const QString &text, const QString &caption = defaultCaption(), QWidget *parent = nullptr);
    static void error(const QString &text, const QString &caption = defaultCaption(), QWidget *parent = nullptr);

    // Yes or No. The icon lets a question come in a warning box.
    static QMessageBox::StandardButton question(const QString &text, const QString &caption = defaultCaption(),
                                                QMessageBox::Icon icon = QMessageBox::Question,
                                                QWidget *parent = nullptr);
    // Yes, No or Cancel.
    static QMessageBox::StandardButton questionYesNoCancel(const QString &text,
                                                           const QString &caption = defaultCaption(),
                                                           QMessageBox::Icon icon = QMessageBox::Question,
                                                           QWidget *parent = nullptr);

    // The chosen file, or the empty text when the dialog was cancelled.
    static QString openFileName(QWidget *parent, const QString &caption, const QString &folder = QString(),
                                const QString &filter = QString());
    static QString saveFileName(QWidget *parent, const QString &caption, const QString &fileName = QString(),
                                const QString &filter = QString());

    static QString defaultCaption();

    // --- test hook ---
    static void setScripted(bool on);
    static bool isScripted();
    static void queueAnswer(QMessageBox::StandardButton answer);
    static void queueFileName(const QString &fileName);
    static const QList<Shown> &shownMessages();
    // Empties the queues and the record; scripted mode is left as it is.
    static void reset();

private:
    static QMessageBox::StandardButton showBox(Kind kind, QMessageBox::Icon icon, const QString &text,
                                               const QString &caption, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton,
                                               QMessageBox::StandardButton scriptedDefault, QWidget *parent);
    static QString fileDialog(Kind kind, QWidget *parent, const QString &caption, const QString &path,
                              const QString &filter);
};

// Loads Qt's Italian translations ("Sì", "No", "Annulla" on the standard
// buttons) and makes Italian the default locale of the widgets.
// False when the translation file could not be loaded.
bool installItalianTranslations(QApplication &app);

} // namespace rovenzia
