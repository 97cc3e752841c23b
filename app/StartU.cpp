/*
 * Builds the main menu: seven module buttons, configuration, about and exit, and a status bar that
 * shows the logged-in user. Each click goes through run, which calls its handler under the
 * application's guarded error handling and then schedules one coalesced idle update. The idle
 * update refreshes the status text and the exit caption, and the first one asks for the login.
 * Module buttons look up their opener in m_openers. openModule passes through the EnsureLogin gate
 * first, and the gate throws SilentAbort to stop the action. The configuration window and the
 * agenda opener come from outside, set after construction.
 */
#include "app/StartU.h"

#include "app/ConfigU.h"
#include "app/FAbout.h"
#include "app/LoginU.h"
#include "app/VersionText.h"
#include "core/AppContext.h"
#include "core/Pictures.h"
#include "customers/AnagraficaRicU.h"
#include "customers/CambioGommeU.h"
#include "customers/RicercaStockU.h"
#include "messaging/RichiamiU.h"
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"
#include "sales/PreventiviU.h"
#include "sales/RicercaMagazzinoU.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using rovenzia::Dialogs;

namespace {

// Shown both when a logged-in non-administrator is refused and when someone who has just logged in
// turns out not to be one.
const QString kOnlyAdmin = u"Opzioni di configurazione accessibili solo dall'utente ADMIN"_s;

// A module window owned by the application: created, shown modally, freed.
template <class Window>
TfrmStart::ModuleOpener showModal(rovenzia::AppContext &context)
{
    // Captures the context by reference, so the context must outlive the menu. Each click builds a
    // fresh window with no parent, runs it modally, and frees it when the lambda returns.
    return [&context] {
        auto window = std::make_unique<Window>(context, nullptr);
        window->exec();
    };
}

} // namespace

struct TfrmStart::Ui
{
    QToolButton *btnAnagrafica = nullptr;
    QToolButton *btnStock = nullptr;
    QToolButton *btnCambioGomme = nullptr;
    QToolButton *btnAgenda = nullptr;
    QToolButton *btnCRM = nullptr;
    QToolButton *btnMagazzino = nullptr;
    QToolButton *btnPreventivi = nullptr;
    QToolButton *btnConfig = nullptr;
    QToolButton *bbInfo = nullptr;
    QToolButton *btnEsci = nullptr;
    QAction *actnEsci = nullptr;
    QStatusBar *StatusBar = nullptr;

    explicit Ui(QMainWindow *window);
    void buildButtons(QWidget *client);
    void buildExit(QMainWindow *window);
};

TfrmStart::Ui::Ui(QMainWindow *window)
{
    auto *client = new QWidget(window);
    client->setObjectName(u"pnlClient"_s);
    // The client area's fixed size is what the constructor's adjustSize and setFixedSize lock the
    // whole window to, status bar included.
    client->setFixedSize(886, 377);
    window->setCentralWidget(client);
    buildButtons(client);
    // Must follow buildButtons: the exit action takes btnEsci's icon and becomes its default
    // action.
    buildExit(window);
}

void TfrmStart::Ui::buildButtons(QWidget *client)
{
    auto button = [client](const QString &name, const QString &caption, const QRect &geometry, MenuPicture picture,
                           bool large) {
        auto *b = new QToolButton(client);
        b->setObjectName(name);
        b->setText(caption);
        b->setGeometry(geometry);
        b->setCursor(Qt::PointingHandCursor);
        // Large buttons get a 96-pixel icon with the caption underneath, small ones a 32-pixel
        // icon with the caption beside it.
        const int iconSize = large ? 96 : 32;
        b->setIcon(menuIcon(picture, iconSize));
        b->setIconSize(QSize(iconSize, iconSize));
        b->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        return b;
    };
    btnAnagrafica = button(u"btnAnagrafica"_s, u"Anagrafica"_s, {8, 8, 212, 176}, MenuPicture::Customers, true);
    btnStock = button(u"btnStock"_s, u"Stock"_s, {228, 8, 212, 176}, MenuPicture::Stock, true);
    btnCambioGomme = button(u"btnCambioGomme"_s, u"Cambio gomme"_s, {446, 8, 212, 176}, MenuPicture::TyreChange, true);
    btnAgenda = button(u"btnAgenda"_s, u"Agenda"_s, {666, 8, 212, 176}, MenuPicture::Agenda, true);
    btnCRM = button(u"btnCRM"_s, u"Richiami"_s, {8, 193, 212, 176}, MenuPicture::Recalls, true);
    btnMagazzino = button(u"btnMagazzino"_s, u"Magazzino"_s, {228, 193, 212, 176}, MenuPicture::Warehouse, true);
    btnPreventivi = button(u"btnPreventivi"_s, u"Preventivi"_s, {446, 193, 212, 176}, MenuPicture::Quotes, true);
    btnConfig = button(u"btnConfig"_s, u"Configurazione"_s, {666, 193, 212, 54}, MenuPicture::Config, false);
    bbInfo = button(u"bbInfo"_s, u"Informazioni"_s, {666, 252, 212, 54}, MenuPicture::Info, false);
    // No caption here: setDefaultAction in buildExit gives the button the action's text, which
    // then follows "Esci" and "Disconnetti".
    btnEsci = button(u"btnEsci"_s, QString(), {666, 314, 212, 54}, MenuPicture::Exit, false);
}

void TfrmStart::Ui::buildExit(QMainWindow *window)
{
    // The exit action: its caption follows the login state; Esc presses it.
    actnEsci = new QAction(u"Esci"_s, window);
    actnEsci->setObjectName(u"actnEsci"_s);
    actnEsci->setIcon(btnEsci->icon());
    // Esc triggers the action from anywhere in the window, so it either logs out or asks to quit.
    actnEsci->setShortcut(QKeySequence(Qt::Key_Escape));
    btnEsci->setDefaultAction(actnEsci);

    StatusBar = new QStatusBar(window);
    StatusBar->setObjectName(u"StatusBar"_s);
    StatusBar->setToolTip(u"Informazioni sull'utente attualmente connesso"_s);
    StatusBar->setSizeGripEnabled(false);
    window->setStatusBar(StatusBar);
}

TfrmStart::TfrmStart(rovenzia::AppContext &context, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmStart"_s);
    setWindowTitle(u"Rovenzia - Menù principale"_s);
    QFont font;
    font.setFamilies({u"Tahoma"_s, u"Liberation Sans"_s});
    font.setPixelSize(16);
    font.setBold(true);
    setFont(font);
    ui = std::make_unique<Ui>(this);
    connectHandlers();

    // All module buttons start disabled, and wireModules enables the ones that get a non-empty
    // opener.
    for (QToolButton *module : {ui->btnAnagrafica, ui->btnStock, ui->btnCambioGomme, ui->btnAgenda, ui->btnCRM,
                                ui->btnMagazzino, ui->btnPreventivi})
        module->setEnabled(false);
    wireModules();

    FormCreate();
    adjustSize();
    // Fixes the window at its laid-out size, so it cannot be resized.
    setFixedSize(sizeHint());
    rovenzia::centreOnScreen(this);
}

TfrmStart::~TfrmStart() = default;

void TfrmStart::connectHandlers()
{
    connect(ui->btnAnagrafica, &QToolButton::clicked, this, [this] { run(&TfrmStart::btnAnagraficaClick); });
    connect(ui->btnStock, &QToolButton::clicked, this, [this] { run(&TfrmStart::btnStockClick); });
    connect(ui->btnCambioGomme, &QToolButton::clicked, this, [this] { run(&TfrmStart::btnCambioGommeClick); });
    connect(ui->btnAgenda, &QToolButton::clicked, this, [this] { run(&TfrmStart::btnAgendaClick); });
    connect(ui->btnCRM, &QToolButton::clicked, this, [this] { run(&TfrmStart::btnCRMClick); });
    connect(ui->btnMagazzino, &QToolButton::clicked, this, [this] { run(&TfrmStart::btnMagazzinoClick); });
    connect(ui->btnPreventivi, &QToolButton::clicked, this, [this] { run(&TfrmStart::btnPreventiviClick); });
    connect(ui->btnConfig, &QToolButton::clicked, this, [this] { run(&TfrmStart::btnConfigClick); });
    connect(ui->bbInfo, &QToolButton::clicked, this, [this] { run(&TfrmStart::bbInfoClick); });
    connect(ui->actnEsci, &QAction::triggered, this, [this] { run(&TfrmStart::actnEsciExecute); });
}

void TfrmStart::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the button the focus is on, as Space does.
    auto *button = qobject_cast<QAbstractButton *>(focusWidget());
    // Only an enabled button is clicked; every other key, and Enter on a non-button, goes to
    // QMainWindow.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && button && button->isEnabled()) {
        button->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfrmStart::wireModules()
{
    setModuleOpener(ui->btnAnagrafica, showModal<TfrmAnagraficaRic>(m_context));
    setModuleOpener(ui->btnStock, showModal<TfrmRicercaStock>(m_context));
    setModuleOpener(ui->btnCambioGomme, showModal<TfrmCambioGomme>(m_context));
    // The agenda window is built at start-up; until then the button does nothing.
    setModuleOpener(ui->btnAgenda, [this] {
        if (m_context.openers().agenda)
            m_context.openers().agenda();
    });
    setModuleOpener(ui->btnMagazzino, showModal<TfrmRicercaMagazzino>(m_context));
    setModuleOpener(ui->btnPreventivi, showModal<TfrmPreventivi>(m_context));
    setModuleOpener(ui->btnCRM, showModal<TfrmRichiami>(m_context));
}

void TfrmStart::setModuleOpener(QAbstractButton *button, ModuleOpener opener)
{
    // An empty std::function disables the button, and any opener enables it. A repeated call for
    // the same button replaces the earlier opener.
    button->setEnabled(static_cast<bool>(opener));
    m_openers.insert(button, std::move(opener));
}

void TfrmStart::FormCreate()
{
    // With version 3.1.4 the title becomes "Rovenzia - Menù principale - Versione 3.1.4".
    setWindowTitle(windowTitle() + versionText(u" - Versione %d.%d.%d"_s));
    UpdateUserStatus();
}

void TfrmStart::run(void (TfrmStart::*handler)())
{
    // The handler is wrapped in a lambda returning true, which is the shape guarded takes. Errors
    // and SilentAbort thrown by the handler stop there, and the idle update below is still
    // scheduled.
    rovenzia::RovenziaApplication::guarded([this, handler] {
        (this->*handler)();
        return true;
    });
    scheduleIdleUpdate();
}

void TfrmStart::scheduleIdleUpdate()
{
    // Coalesces: however many clicks, shows or activations come before the event loop runs, only
    // one ActionListUpdate is queued.
    if (m_idleUpdatePending)
        return;
    m_idleUpdatePending = true;
    // A zero-delay timer runs once the event loop has handled what is pending. The flag is cleared
    // before the update, so an update that opens a modal login can itself schedule the next one.
    QTimer::singleShot(0, this, [this] {
        m_idleUpdatePending = false;
        rovenzia::RovenziaApplication::guarded([this] {
            ActionListUpdate();
            return true;
        });
    });
}

void TfrmStart::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    scheduleIdleUpdate();
}

void TfrmStart::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Coming back to the menu (a module or box has closed) is an idle moment.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        scheduleIdleUpdate();
}

void TfrmStart::ActionListUpdate()
{
    UpdateUserStatus();
    actnEsciUpdate();
    // The flag is set before EnsureLogin. A login that is cancelled and throws still counts, so
    // the automatic prompt comes only once.
    if (!FirstUpdateDone) {
        FirstUpdateDone = true;
        EnsureLogin();
    }
}

void TfrmStart::UpdateUserStatus()
{
    const rovenzia::LoginState &login = m_context.login();
    ui->StatusBar->showMessage(login.userConnected ? u"Utente connesso: %1"_s.arg(login.currentUser)
                                                   : u"Nessun utente connesso"_s);
}

void TfrmStart::actnEsciUpdate()
{
    const rovenzia::LoginState &login = m_context.login();
    // The caption says "Disconnetti" only when login is enabled and a user is connected, the same
    // test actnEsciExecute uses.
    ui->actnEsci->setText(login.enabled && login.userConnected ? u"Disconnetti"_s : u"Esci"_s);
}

void TfrmStart::actnEsciExecute()
{
    if (m_context.login().enabled && m_context.login().userConnected) {
        // Log-out: the user's code stays as the next login's proposal.
        m_context.logOut();
        return;
    }
    // close() goes through closeEvent, which asks for confirmation.
    close();
}

void TfrmStart::closeEvent(QCloseEvent *event)
{
    // Any answer other than Yes, including closing the box, keeps the menu open.
    if (Dialogs::question(u"Vuoi uscire dal programma?"_s, Dialogs::defaultCaption(), QMessageBox::Information, this)
        == QMessageBox::Yes)
        event->accept();
    else
        event->ignore();
}

void TfrmStart::EnsureLogin()
{
    const rovenzia::LoginState &login = m_context.login();
    // No prompt without a database connection, when login is disabled, or when someone is already
    // logged in; the action simply goes on.
    if (!m_context.isConnected() || !login.enabled || login.userConnected)
        return;
    int result = 0;
    {
        // The dialog lives in its own scope, so it is destroyed before the result is acted on,
        // whether that means throwing or updating the status bar.
        TfrmLogin dialog(m_context, nullptr);
        dialog.exec();
        result = dialog.LoginResult;
    }
    // Any result other than 1, such as a cancelled dialog, aborts the calling action silently.
    if (result != 1)
        throw rovenzia::SilentAbort();
    UpdateUserStatus();
}

void TfrmStart::openModule(QAbstractButton *button)
{
    EnsureLogin();
    // value() returns an empty function for a button that was never wired, and then nothing opens.
    const ModuleOpener opener = m_openers.value(button);
    if (opener)
        opener();
}

void TfrmStart::btnAnagraficaClick()
{
    openModule(ui->btnAnagrafica);
}

void TfrmStart::btnStockClick()
{
    openModule(ui->btnStock);
}

void TfrmStart::btnCambioGommeClick()
{
    openModule(ui->btnCambioGomme);
}

void TfrmStart::btnAgendaClick()
{
    openModule(ui->btnAgenda);
}

void TfrmStart::btnCRMClick()
{
    openModule(ui->btnCRM);
}

void TfrmStart::btnMagazzinoClick()
{
    openModule(ui->btnMagazzino);
}

void TfrmStart::btnPreventiviClick()
{
    openModule(ui->btnPreventivi);
}

void TfrmStart::btnConfigClick()
{
    // A non-administrator already logged in is refused without a login.
    const rovenzia::LoginState &login = m_context.login();
    // `login` is a reference into the context, so after EnsureLogin the check below sees the state
    // of the user who has just logged in.
    if (login.enabled && login.userConnected && !login.isAdmin)
        throw rovenzia::Error(kOnlyAdmin);
    EnsureLogin();
    // Whoever has just logged in at the gate must be an administrator too.
    if (login.enabled && !login.isAdmin) {
        m_context.logOut();
        throw rovenzia::Error(kOnlyAdmin);
    }
    // Without setConfigWindow, the click passes the checks and opens nothing.
    if (m_config)
        m_config->exec();
}

void TfrmStart::bbInfoClick()
{
    // No login gate: the about box is open to everyone.
    auto about = std::make_unique<TfmAbout>(nullptr);
    about->exec();
}

#include "moc_StartU.cpp"
