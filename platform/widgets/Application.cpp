/*
 * Builds the application object that routes every event delivery through one exception handler,
 * and sets the program's look. notify wraps QApplication::notify in guarded, which catches
 * anything thrown, passes it to handleException to be shown in a box, and reports the event as not
 * handled. applyProgramLook puts a Fusion-based proxy style that widens push buttons, its palette
 * and a 10-point font on the whole application.
 */
#include "platform/widgets/Application.h"

#include "platform/Errors.h"
#include "platform/widgets/Dialogs.h"

#include <QFont>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace rovenzia {

RovenziaApplication::RovenziaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Set in the constructor, before any window exists, so the style, palette and font are in
    // place for every widget built afterwards.
    applyProgramLook(*this);
}

namespace {

// Fusion with air around a button's text: its own size hint leaves the text
// touching, and clipped by, the frame.
class ProgramStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        // Only push buttons grow, and only in width: a Fusion hint of 80 px becomes 96, 8 px on
        // each side of the text.
        if (type == CT_PushButton)
            size.rwidth() += 2 * buttonAir;
        return size;
    }

    static constexpr int buttonAir = 8;
};

} // namespace

void centreOnScreen(QWidget *window)
{
    // A window with no screen is left where it is; rect().center() is in the window's own
    // coordinates, so subtracting it puts the window's centre on the centre of the usable area.
    if (const QScreen *display = window->screen())
        window->move(display->availableGeometry().center() - window->rect().center());
}

void applyProgramLook(QApplication &app)
{
    // When Fusion cannot be created the platform's style and palette stay, but the font size below
    // is still applied.
    if (QStyle *fusion = QStyleFactory::create(u"Fusion"_s)) {
        // The proxy takes ownership of the Fusion style, and the application takes ownership of
        // the proxy.
        auto *style = new ProgramStyle(fusion);
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
    // Starting from the current font keeps the family and changes only the size.
    QFont font = QApplication::font();
    font.setPointSize(10);
    app.setFont(font);
}

bool RovenziaApplication::notify(QObject *receiver, QEvent *event)
{
    return guarded([&] { return QApplication::notify(receiver, event); });
}

bool RovenziaApplication::guarded(const std::function<bool()> &action)
{
    try {
        return action();
    } catch (...) {
        handleException(std::current_exception());
    }
    return false;
}

void RovenziaApplication::handleException(std::exception_ptr exception)
{
    // A null exception_ptr shows nothing.
    if (!exception)
        return;
    // Showing the box runs a nested event loop; nothing may escape from here.
    try {
        // Clauses are tried in order, so std::logic_error must stay above std::exception, from
        // which it derives, or bugs would lose their prefix.
        try {
            std::rethrow_exception(exception);
        } catch (const SilentAbort &) {
        } catch (const Error &error) {
            Dialogs::error(error.message(), error.details(), Dialogs::defaultCaption());
        } catch (const std::logic_error &bug) {
            // A bug of the program, not a message of the application's.
            qCritical("Programming error: %s", bug.what());
            Dialogs::error(u"Errore interno del programma:\n%1"_s.arg(QString::fromUtf8(bug.what())),
                           Dialogs::defaultCaption());
        } catch (const std::exception &other) {
            // what() is read in the local 8-bit encoding here, while the logic error above is read
            // as UTF-8.
            Dialogs::error(QString::fromLocal8Bit(other.what()), Dialogs::defaultCaption());
        } catch (...) {
            Dialogs::error(u"Errore imprevisto"_s, Dialogs::defaultCaption());
        }
    } catch (...) {
    }
}

} // namespace rovenzia

#include "moc_Application.cpp"
