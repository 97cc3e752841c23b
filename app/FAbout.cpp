/*
 * Shows the about box: a banner over the whole window, three white-backed labels with the
 * program's name, version and a notice, and an OK button. The constructor fixes the size before
 * the Ui struct is built, since the banner reads the window's rect and size. FormCreate then sets
 * the fonts and texts and resizes the labels to fit them. Escape is routed through the OK button,
 * so the dialog always closes accepted.
 */
#include "app/FAbout.h"

#include "app/VersionText.h"
#include "core/Pictures.h"
#include "platform/widgets/TabOrder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

struct TfmAbout::Ui
{
    QLabel *lbAppName = nullptr;
    QLabel *lbVersion = nullptr;
    QLabel *lbNotice = nullptr;
    QPushButton *OKButton = nullptr;

    explicit Ui(TfmAbout *window);
};

TfmAbout::Ui::Ui(TfmAbout *window)
{
    auto *picture = new QLabel(window);
    picture->setObjectName(u"imgAbout"_s);
    // Covers the whole window only because the constructor has already fixed it at 640×287.
    picture->setGeometry(window->rect());
    picture->setPixmap(bannerPicture(window->size()));
    picture->setScaledContents(true);

    auto whiteLabel = [window](const QString &name, const QString &text, int top) {
        auto *label = new QLabel(text, window);
        label->setObjectName(name);
        label->move(7, top);
        // Without autofill the white Window colour is never painted and the banner shows through.
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        return label;
    };
    lbAppName = whiteLabel(u"lbAppName"_s, QString(), 220);
    // This text is only the pattern that FormCreate passes to versionText.
    lbVersion = whiteLabel(u"lbVersion"_s, u"Versione %d.%d (Build %d.%d)"_s, 241);
    lbNotice = whiteLabel(u"lbNotice"_s, u"Officina e deposito gomme"_s, 262);

    OKButton = new QPushButton(u"OK"_s, window);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setGeometry(272, 232, 129, 41);
    OKButton->setDefault(true);
}

TfmAbout::TfmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"fmAbout"_s);
    setWindowTitle(u"Informazioni"_s);
    setFixedSize(640, 287);
    // Built after setFixedSize, so the banner is made for the final size.
    ui = std::make_unique<Ui>(this);
    // Default and cancel button at once: Enter and Esc both close with OK.
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
}

TfmAbout::~TfmAbout() = default;

void TfmAbout::FormCreate()
{
    // The system's icon font, as the desktop shows names under icons.
    setFont(QApplication::font("QListView"));
    // The bold font has to be set before adjustSize below, or the labels are sized for the
    // narrower text.
    for (QLabel *label : {ui->lbAppName, ui->lbVersion, ui->lbNotice}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    ui->lbAppName->setText(QApplication::applicationName());
    ui->lbVersion->setText(versionText(ui->lbVersion->text()));
    // Sized to the final text and font, each label's white background ends with its text.
    for (QLabel *label : {ui->lbAppName, ui->lbVersion, ui->lbNotice})
        label->adjustSize();
}

void TfmAbout::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Clicking OK accepts the dialog, where QDialog's own Escape handling would reject it.
        ui->OKButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

#include "moc_FAbout.cpp"
