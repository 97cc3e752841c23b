/*
 * Builds the start-up splash: a banner scaled to the window, a looping animation and a version
 * label whose "%d" placeholders FormCreate fills once through versionText. The window is
 * frameless, fixed at 605x246, partly transparent and centred before it is shown. Hiding goes
 * through setVisible, which first runs FormHide, but only when a visible window is being hidden.
 * FormHide waits holdMs milliseconds in short sleeps and processes events between them, so the
 * animation keeps turning and the window keeps repainting until it goes.
 */
#include "app/SplashScreenU.h"
#include "platform/widgets/Application.h"

#include "app/VersionText.h"
#include "core/Pictures.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMovie>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

// The animated picture lives in the core library's resources.
static void initStartResources()
{
    // Registers the resource set; the constructor calls this before Ui opens the ":/start/" movie,
    // which would otherwise find no file.
    Q_INIT_RESOURCE(start);
}

struct TfrmSplashScreen::Ui
{
    QLabel *lbVersione = nullptr;

    explicit Ui(QWidget *window);
};

TfrmSplashScreen::Ui::Ui(QWidget *window)
{
    auto *picture = new QLabel(window);
    picture->setObjectName(u"imgSplash"_s);
    picture->setGeometry(window->rect());
    picture->setPixmap(bannerPicture(window->size()));
    picture->setScaledContents(true);

    auto *animation = new QLabel(window);
    animation->setObjectName(u"aniSplash"_s);
    animation->setGeometry(308, 162, 64, 64);
    auto *movie = new QMovie(u":/start/splash-tyre.gif"_s, QByteArray(), window);
    animation->setMovie(movie);
    movie->start();

    // The caption starts out as the format itself; FormCreate replaces it with the filled-in text,
    // so these placeholders must stay "%d".
    lbVersione = new QLabel(u"Versione %d.%d.%d"_s, window);
    lbVersione->setObjectName(u"lbVersione"_s);
    lbVersione->setGeometry(8, 208, 189, 22);
    lbVersione->setAlignment(Qt::AlignCenter);
    QFont font;
    font.setFamilies({u"Tahoma"_s, u"Liberation Sans"_s});
    font.setPixelSize(18);
    lbVersione->setFont(font);
}

TfrmSplashScreen::TfrmSplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    initStartResources();
    setObjectName(u"frmSplashScreen"_s);
    setWindowTitle(u"Splash"_s);
    setFixedSize(605, 246);
    // 200 of 255, about 0.78 opacity.
    setWindowOpacity(200.0 / 255.0);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    // Ui must exist before FormCreate, which reads and rewrites its label.
    ui = std::make_unique<Ui>(this);

    FormCreate();
    rovenzia::centreOnScreen(this);
}

TfrmSplashScreen::~TfrmSplashScreen() = default;

void TfrmSplashScreen::FormCreate()
{
    ui->lbVersione->setText(versionText(ui->lbVersione->text()));
}

void TfrmSplashScreen::setVisible(bool visible)
{
    // Only hiding a window that is on screen waits; hiding it again, or showing it, goes straight
    // to QWidget.
    if (!visible && isVisible())
        FormHide();
    QWidget::setVisible(visible);
}

int TfrmSplashScreen::holdMs()
{
    bool ok = false;
    const int hold = rovenzia::settings::read(rovenzia::settings::SplashHold).toInt(&ok);
    // A SplashHold that does not convert to an int gives DefaultHoldMs (3000); a number is clamped
    // to 0..10000, so -5 gives 0 and 20000 gives 10000.
    return ok ? std::clamp(hold, 0, 10000) : DefaultHoldMs;
}

void TfrmSplashScreen::FormHide()
{
    QElapsedTimer held;
    held.start();
    const int hold = holdMs();
    // `left` is recomputed from the elapsed time after each slice. With a hold of 400 it sleeps
    // 150, 150 and then about 100 ms before it stops; a hold of 0 skips the loop.
    for (qint64 left = hold; left > 0; left = hold - held.elapsed()) {
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, HidePauseMs)));
        QCoreApplication::processEvents();
    }
}

#include "moc_SplashScreenU.cpp"
