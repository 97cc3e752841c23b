/*
 * Runs the login dialog: the Ui struct places the banner, the user and password boxes and the two
 * buttons at fixed positions in a 612×369 window. A login click runs btnLoginClick inside the
 * application's guarded handler. On refusal it sets LoginResult to 2 and throws, and the handler
 * reports the error while the dialog stays open for another try. On success it sets LoginResult to
 * 1 and accepts. Cancel rejects without touching LoginResult.
 */
#include "app/LoginU.h"

#include "core/AppContext.h"
#include "core/Pictures.h"
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/TabOrder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

struct TfrmLogin::Ui
{
    QLineEdit *edUsername = nullptr;
    QLineEdit *edPassword = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnCancel = nullptr;

    explicit Ui(QDialog *window);
};

TfrmLogin::Ui::Ui(QDialog *window)
{
    auto *picture = new QLabel(window);
    picture->setObjectName(u"imgLogin"_s);
    picture->setGeometry(0, 0, 612, 246);
    // Uses the label's size, which setGeometry has just set, so the banner is made at 612×246.
    picture->setPixmap(bannerPicture(picture->size()));
    picture->setScaledContents(true);

    auto *lblUser = new QLabel(u"Codice Utente:"_s, window);
    lblUser->setGeometry(199, 256, 130, 27);
    lblUser->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edUsername = new QLineEdit(window);
    edUsername->setObjectName(u"edUsername"_s);
    edUsername->setGeometry(335, 254, 275, 27);

    auto *lblPassword = new QLabel(u"Password:"_s, window);
    lblPassword->setGeometry(199, 289, 130, 27);
    lblPassword->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edPassword = new QLineEdit(window);
    edPassword->setObjectName(u"edPassword"_s);
    edPassword->setGeometry(335, 289, 275, 27);
    edPassword->setEchoMode(QLineEdit::Password);

    // The ampersand makes Alt+C a shortcut for this button.
    btnLogin = new QPushButton(u"A&ccedi"_s, window);
    btnLogin->setObjectName(u"btnLogin"_s);
    btnLogin->setGeometry(333, 324, 136, 43);
    btnLogin->setDefault(true);
    btnLogin->setAutoDefault(true);

    btnCancel = new QPushButton(u"&Annulla"_s, window);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setGeometry(476, 324, 133, 43);
    // Without auto-default, Enter still goes to Login even while Cancel has focus.
    btnCancel->setAutoDefault(false);

    lblUser->setBuddy(edUsername);
    lblPassword->setBuddy(edPassword);
}

TfrmLogin::TfrmLogin(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmLogin"_s);
    setWindowTitle(u"Rovenzia - Accesso al programma"_s);
    setFixedSize(612, 369);
    QFont font;
    font.setFamilies({u"Tahoma"_s, u"Liberation Sans"_s});
    font.setPixelSize(16);
    setFont(font);
    ui = std::make_unique<Ui>(this);

    // A refused login is shown by the one error handler, here rather than
    // unwinding through Qt's signal delivery; the dialog stays open.
    connect(ui->btnLogin, &QPushButton::clicked, this, [this] {
        // Calls btnLoginClick directly instead of through connectGuarded like Cancel, wrapped in a
        // lambda that returns true.
        rovenzia::RovenziaApplication::guarded([this] {
            btnLoginClick();
            return true;
        });
    });
    rovenzia::connectGuarded(ui->btnCancel, this, &TfrmLogin::btnCancelClick);

    FormCreate();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::FormCreate()
{
    // Pre-fills the code with the context's current user, so only the password is usually typed.
    ui->edUsername->setText(m_context.login().currentUser);
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is set after the base show, so the user code box has it each time the dialog opens.
    ui->edUsername->setFocus();
}

void TfrmLogin::btnLoginClick()
{
    if (!m_context.checkLogin(ui->edUsername->text(), ui->edPassword->text())) {
        // Set before the throw, because nothing after the throw runs.
        LoginResult = 2;
        throw rovenzia::Error(u"Attenzione: nome utente o password errati! Accesso negato"_s);
    }
    LoginResult = 1;
    accept();
}

void TfrmLogin::btnCancelClick()
{
    // LoginResult keeps its last value: 0, or 2 after an earlier refused attempt.
    reject();
}

#include "moc_LoginU.cpp"
