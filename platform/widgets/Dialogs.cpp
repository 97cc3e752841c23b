/*
 * Shows the program's message boxes and file dialogs, and lets a test run answer them without any
 * window. One static Script holds whether scripting is on, queued button answers, queued file
 * names and a log of what was shown. showBox and fileDialog first take a queued answer, otherwise
 * return a fixed answer when scripted, otherwise run the real dialog; when scripted they then
 * record what was asked and the answer. A test turns scripting on or runs offscreen, queues
 * answers before the code under test, reads shownMessages and calls reset between cases.
 */
#include "platform/widgets/Dialogs.h"

#include "platform/OutsideText.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include <optional>

using namespace Qt::StringLiterals;

namespace rovenzia {

namespace {

struct Script
{
    // Unset until setScripted is called; isScripted then goes by the platform name.
    std::optional<bool> scripted;
    QList<QMessageBox::StandardButton> answers;
    // An empty chosen filter leaves the caller's filter as it was.
    QList<std::pair<QString, QString>> fileNames; // name, chosen filter
    QList<Dialogs::Shown> shown;
};

Script &script()
{
    // Built on first use and shared by every call; only reset empties it.
    static Script instance;
    return instance;
}

// "Mostra dettagli" takes the focus when clicked, and a focused button
// takes Return: it is made a button that does not, so Return still presses
// the box's default button.
class DetailsKeepReturn : public QObject
{
public:
    // Parented to the box, so it is deleted with it.
    explicit DetailsKeepReturn(QMessageBox *box)
        : QObject(box)
        , m_box(box)
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once the box has been shown, its details button is there too.
        if (watched == m_box && event->type() == QEvent::ShowToParent)
            keepReturn();
        return false;
    }
    void keepReturn()
    {
        // standardButton gives NoButton for any button not added as a standard one, which here is
        // the details toggle.
        for (QPushButton *button : m_box->findChildren<QPushButton *>())
            if (m_box->standardButton(button) == QMessageBox::NoButton)
                button->setAutoDefault(false);
    }

private:
    QMessageBox *m_box;
};

QWidget *parentOrActive(QWidget *parent)
{
    // Without a parent the active window is used, so the box sits over the window in use; with
    // none active the box is top-level.
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

QString Dialogs::defaultCaption()
{
    return u"Rovenzia"_s;
}

void Dialogs::setScripted(bool on)
{
    script().scripted = on;
}

bool Dialogs::isScripted()
{
    if (!script().scripted.has_value())
        return QGuiApplication::platformName() == u"offscreen"_s;
    return *script().scripted;
}

void Dialogs::queueAnswer(QMessageBox::StandardButton answer)
{
    script().answers.append(answer);
}

void Dialogs::queueFileName(const QString &fileName, const QString &selectedFilter)
{
    script().fileNames.append({fileName, selectedFilter});
}

const QList<Dialogs::Shown> &Dialogs::shownMessages()
{
    return script().shown;
}

void Dialogs::reset()
{
    script().answers.clear();
    script().fileNames.clear();
    // The scripted setting is left as it was.
    script().shown.clear();
}

QMessageBox::StandardButton Dialogs::showBox(Kind kind, QMessageBox::Icon icon, const QString &fullText,
                                             const QString &caption, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton,
                                             QMessageBox::StandardButton scriptedDefault, QWidget *parent,
                                             const QString &fullDetails)
{
    // A message may carry text from outside (a server's reply, an engine's
    // message): laying out megabytes of it would freeze the box for minutes.
    const QString text = cutText(fullText, MaxShownText);
    // The details are cut to the same limit, on their own.
    const QString details = cutText(fullDetails, MaxShownText);
    const bool isQuestion = kind == Kind::Question;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    // Queued answers are taken only by questions, even without scripting, so an information box
    // shown in between does not use up an answer meant for the next question.
    if (isQuestion && !script().answers.isEmpty()) {
        answer = script().answers.takeFirst();
    } else if (isScripted()) {
        // With nothing queued a scripted box returns its scriptedDefault: Ok for plain boxes, the
        // cautious No or Cancel for questions.
        answer = scriptedDefault;
    } else {
        QMessageBox box(icon, caption, text, buttons, parentOrActive(parent));
        box.setDefaultButton(defaultButton);
        if (!details.isEmpty()) {
            box.setDetailedText(details);
            // The filter is needed only when details add the extra button.
            box.installEventFilter(new DetailsKeepReturn(&box));
        }
        // exec returns an int, which for a standard button is its StandardButton value.
        answer = static_cast<QMessageBox::StandardButton>(box.exec());
    }
    // The log holds the cut text, as a user would see it; the file name fields stay empty for
    // boxes.
    if (isScripted())
        script().shown.append({kind, caption, text, answer, QString(), QString(), details});
    return answer;
}

void Dialogs::plain(const QString &text, const QString &caption, QWidget *parent)
{
    showBox(Kind::Plain, QMessageBox::NoIcon, text, caption, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, parent);
}

void Dialogs::information(const QString &text, const QString &caption, QWidget *parent)
{
    showBox(Kind::Information, QMessageBox::Information, text, caption, QMessageBox::Ok, QMessageBox::Ok,
            QMessageBox::Ok, parent);
}

void Dialogs::warning(const QString &text, const QString &caption, QWidget *parent)
{
    showBox(Kind::Warning, QMessageBox::Warning, text, caption, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
            parent);
}

void Dialogs::warning(const QString &text, const QString &details, const QString &caption, QWidget *parent)
{
    showBox(Kind::Warning, QMessageBox::Warning, text, caption, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
            parent, details);
}

void Dialogs::error(const QString &text, const QString &caption, QWidget *parent)
{
    showBox(Kind::Error, QMessageBox::Critical, text, caption, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
            parent);
}

void Dialogs::error(const QString &text, const QString &details, const QString &caption, QWidget *parent)
{
    showBox(Kind::Error, QMessageBox::Critical, text, caption, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
            parent, details);
}

QMessageBox::StandardButton Dialogs::question(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                              QWidget *parent)
{
    // Yes is the default for a user, but a scripted question with nothing queued answers No.
    return showBox(Kind::Question, icon, text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                   QMessageBox::No, parent);
}

QMessageBox::StandardButton Dialogs::confirm(const QString &text, const QString &caption, QWidget *parent)
{
    return showBox(Kind::Question, QMessageBox::Question, text, caption, QMessageBox::Ok | QMessageBox::Cancel,
                   QMessageBox::Ok, QMessageBox::Cancel, parent);
}

QMessageBox::StandardButton Dialogs::questionYesNoCancel(const QString &text, const QString &caption,
                                                         QMessageBox::Icon icon, QWidget *parent)
{
    return showBox(Kind::Question, icon, text, caption, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                   QMessageBox::Yes, QMessageBox::Cancel, parent);
}

QString Dialogs::fileDialog(Kind kind, QWidget *parent, const QString &caption, const QString &path,
                            const QString &filter, QString *selectedFilter)
{
    QString fileName;
    const QString offered = selectedFilter ? *selectedFilter : QString();
    // Queued file names are taken before scripting is checked; a queued empty name acts as a
    // cancelled dialog.
    if (!script().fileNames.isEmpty()) {
        const auto [name, chosen] = script().fileNames.takeFirst();
        fileName = name;
        if (selectedFilter && !chosen.isEmpty())
            *selectedFilter = chosen;
    } else if (!isScripted()) {
        fileName = kind == Kind::OpenFile
                       ? QFileDialog::getOpenFileName(parentOrActive(parent), caption, path, filter, selectedFilter)
                       : QFileDialog::getSaveFileName(parentOrActive(parent), caption, path, filter, selectedFilter);
    }
    if (isScripted()) {
        // The log puts the path where a box puts its text, and Ok or Cancel by whether a name came
        // back.
        script().shown.append({kind, caption, path, fileName.isEmpty() ? QMessageBox::Cancel : QMessageBox::Ok,
                               fileName, selectedFilter ? *selectedFilter : offered, QString()});
    }
    return fileName;
}

QString Dialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return fileDialog(Kind::OpenFile, parent, caption, folder, filter);
}

QString Dialogs::saveFileName(QWidget *parent, const QString &caption, const QString &fileName, const QString &filter)
{
    return fileDialog(Kind::SaveFile, parent, caption, fileName, filter);
}

QString Dialogs::saveFileName(QWidget *parent, const QString &caption, const QString &fileName, const QString &filter,
                              QString *selectedFilter)
{
    return fileDialog(Kind::SaveFile, parent, caption, fileName, filter, selectedFilter);
}

bool installItalianTranslations(QApplication &app)
{
    // The default locale is Italian whether or not the translations load.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    auto *translator = new QTranslator(&app);
    // Qt's own translations, from Qt's installed translations folder; on failure the translator is
    // deleted and false returned.
    if (!translator->load(u"qtbase_it"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    // The translator stays owned by the application, which keeps it alive.
    return QCoreApplication::installTranslator(translator);
}

} // namespace rovenzia
