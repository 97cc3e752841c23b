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
// Queued answers go to questions (in order) and queued file names to file
// dialogs; a queued answer is used without showing anything, in any mode.
// Plain messages take nothing from the queue.
//
// Scripted mode (on by default under the offscreen platform, where nobody can
// answer): nothing modal is ever shown, and every box is recorded in
// shownMessages(). A question with an empty queue gets the answer that
// changes nothing: No for Yes/No, Cancel for Yes/No/Cancel; a file dialog
// gives no file name; a message counts as seen.
class Dialogs
{
public:
    enum class Kind { Plain, Information, Warning, Error, Question, OpenFile, SaveFile };

    struct Shown
    {
        Kind kind;
        QString caption;
        QString text;                       // for file dialogs: the folder or file offered
        QMessageBox::StandardButton answer; // for file dialogs: Ok, or Cancel when no name
        QString fileName;                   // file dialogs only
        QString selectedFilter;             // save dialogs with a filter list: the entry chosen
        QString details;                    // the text behind "Mostra dettagli...", if any
    };

    static void plain(const QString &text, const QString &caption = defaultCaption(), QWidget *parent = nullptr);
    static void information(const QString &text, const QString &caption = defaultCaption(), QWidget *parent = nullptr);
    static void warning(const QString &text, const QString &caption = defaultCaption(), QWidget *parent = nullptr);
    // A warning with the technical text behind it, under the details button.
    static void warning(const QString &text, const QString &details, const QString &caption, QWidget *parent = nullptr);
    static void error(const QString &text, const QString &caption = defaultCaption(), QWidget *parent = nullptr);
    // An error with the technical text behind it, offered under the box's details button.
    static void error(const QString &text, const QString &details, const QString &caption, QWidget *parent = nullptr);

    // Yes or No. The icon lets a question come in a warning box.
    static QMessageBox::StandardButton question(const QString &text, const QString &caption = defaultCaption(),
                                                QMessageBox::Icon icon = QMessageBox::Question,
                                                QWidget *parent = nullptr);
    // OK or Cancel, in a confirmation box.
    static QMessageBox::StandardButton confirm(const QString &text, const QString &caption = defaultCaption(),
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
    // The same, with the filter entry chosen: `selectedFilter` offers one and
    // gives back the one the user left chosen.
    static QString saveFileName(QWidget *parent, const QString &caption, const QString &fileName, const QString &filter,
                                QString *selectedFilter);

    static QString defaultCaption();

    // A box shows at most this many characters of its text and as many of
    // its details; the rest is cut with "…".
    static constexpr qsizetype MaxShownText = 600;

    // --- test hook ---
    static void setScripted(bool on);
    static bool isScripted();
    static void queueAnswer(QMessageBox::StandardButton answer);
    // A file name, and for a save dialog with a filter list the entry the
    // user chose (empty: the one offered stays).
    static void queueFileName(const QString &fileName, const QString &selectedFilter = QString());
    static const QList<Shown> &shownMessages();
    // Empties the queues and the record; scripted mode is left as it is.
    static void reset();

private:
    static QMessageBox::StandardButton showBox(Kind kind, QMessageBox::Icon icon, const QString &text,
                                               const QString &caption, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton,
                                               QMessageBox::StandardButton scriptedDefault, QWidget *parent,
                                               const QString &details = QString());
    static QString fileDialog(Kind kind, QWidget *parent, const QString &caption, const QString &path,
                              const QString &filter, QString *selectedFilter = nullptr);
};

// Loads Qt's Italian translations ("Sì", "No", "Annulla" on the standard
// buttons) and makes Italian the default locale of the widgets.
// False when the translation file could not be loaded.
bool installItalianTranslations(QApplication &app);

} // namespace rovenzia
