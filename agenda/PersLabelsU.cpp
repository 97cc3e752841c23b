/*
 * Edits up to ten appointment labels, each a name and a colour, kept in the settings store. The
 * constructor builds the ten rows and loads them, and every show the program asks for reloads them
 * from the store, so typing not yet saved is dropped. Ok writes the rows that have a name. A row's
 * delete button removes that name from the store at once and reloads the rows. GetLabel reads what
 * the widgets show at that moment.
 */
#include "agenda/PersLabelsU.h"

#include "agenda/LabelColorPicker.h"
#include "core/DamagedSettings.h"
#include "core/Settings.h"
#include "core/cvUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/TabOrder.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct DefaultLabel
{
    QString name;
    QString rgb;
};

// Written when the store holds no label; each rgb text goes through HexToColor into the integer
// the store keeps.
const DefaultLabel defaultLabels[] = {
    {u"Cambio Gomme"_s, u"F68316"_s},
    {u"Officina"_s, u"04A5FB"_s},
    {u"Revisione"_s, u"20CE16"_s},
    {u"Tagliando"_s, u"F6FD00"_s},
};

// A red cross drawn on a transparent 14 by 14 pixmap, used as the icon of every row's delete
// button.
QIcon deleteIcon()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(3, 3), QPointF(11, 11));
    painter.drawLine(QPointF(11, 3), QPointF(3, 11));
    return QIcon(pixmap);
}

} // namespace

struct TfrmPersLabels::Ui
{
    std::array<QLineEdit *, LabelCount> edLbl{};
    std::array<LabelColorPicker *, LabelCount> AdvColor{};
    std::array<QToolButton *, LabelCount> btnDel{};
    QPushButton *btnOk = nullptr;

    explicit Ui(QDialog *window);
    // The ten numbered rows: name, colour, delete button.
    QGridLayout *buildRows(QDialog *window);
};

TfrmPersLabels::Ui::Ui(QDialog *window)
{
    QGridLayout *rows = buildRows(window);

    auto *note = new QLabel(u"* Le modifiche avranno effetto dal prossimo avvio del programma"_s, window);
    note->setWordWrap(true);
    btnOk = new QPushButton(u"Ok"_s, window);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(btnOk, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(window);
    layout->addLayout(rows);
    layout->addStretch(1);
    layout->addLayout(bottom);
}

QGridLayout *TfrmPersLabels::Ui::buildRows(QDialog *window)
{
    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(6);
    rows->setVerticalSpacing(4);
    // Grid row i shows the number i + 1, and object names run from 1 to 10 while the arrays run
    // from 0 to 9.
    for (int i = 0; i < LabelCount; ++i) {
        auto *number = new QLabel(u"%1)"_s.arg(i + 1), window);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edLbl[i] = new QLineEdit(window);
        edLbl[i]->setObjectName(u"edLbl%1"_s.arg(i + 1));
        AdvColor[i] = new LabelColorPicker(window);
        AdvColor[i]->setObjectName(u"AdvColor%1"_s.arg(i + 1));
        btnDel[i] = new QToolButton(window);
        btnDel[i]->setObjectName(u"btnDel%1"_s.arg(i + 1));
        btnDel[i]->setToolTip(u"Elimina etichetta"_s);
        btnDel[i]->setCursor(Qt::PointingHandCursor);
        btnDel[i]->setIcon(deleteIcon());
        btnDel[i]->setAutoRaise(true);
        rows->addWidget(number, i, 0);
        rows->addWidget(edLbl[i], i, 1);
        rows->addWidget(AdvColor[i], i, 2);
        rows->addWidget(btnDel[i], i, 3);
    }
    rows->setColumnStretch(1, 3);
    rows->setColumnStretch(2, 2);
    return rows;
}

TfrmPersLabels::TfrmPersLabels(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmPersLabels"_s);
    setWindowTitle(u"Personalizzazione etichette"_s);
    ui = std::make_unique<Ui>(this);

    for (int i = 0; i < LabelCount; ++i) {
        // The delete buttons pass their row counted from 1, which is what DelLabelsClick expects.
        const int row = i + 1;
        connect(ui->btnDel[i], &QToolButton::clicked, this,
                [this, row] { rovenzia::runGuarded([&] { DelLabelsClick(row); }); });
    }
    rovenzia::connectGuarded(ui->btnOk, this, &TfrmPersLabels::btnOkClick);

    resize(319, 343);
    rovenzia::centreOnScreen(this);

    // FormCreate: a store that cannot be read leaves the rows empty.
    rovenzia::runGuarded([this] { LoadLabels(); });
}

TfrmPersLabels::~TfrmPersLabels() = default;

QString TfrmPersLabels::settingsKey()
{
    return rovenzia::settings::labels::storeKey();
}

TfrmPersLabels::Label TfrmPersLabels::GetLabel(int n) const
{
    // Out of range gives the default Label: colour 0 and an empty name.
    if (n < 0 || n >= LabelCount)
        return {};
    return {ui->AdvColor[n]->colorValue(), ui->edLbl[n]->text()};
}

void TfrmPersLabels::ClearLabels()
{
    for (QLineEdit *edit : ui->edLbl)
        edit->clear();
}

void TfrmPersLabels::LoadLabels()
{
    namespace labels = rovenzia::settings::labels;
    // Rows past the stored labels are left with no name, so Ok treats them as empty.
    ClearLabels();
    // One reading for every label: the file may hold thousands.
    rovenzia::SettingsValues stored = labels::all();
    // Only an empty store takes the defaults; a store holding even one label shows just its own
    // labels.
    if (stored.size() == 0) {
        QList<std::pair<QString, QString>> defaults;
        for (const DefaultLabel &label : defaultLabels)
            defaults.append({label.name, QString::number(HexToColor(label.rgb))});
        // A file that cannot be read is left as it is: the start-up said so.
        if (!rovenzia::SettingsStore().isDamaged(labels::storeKey()))
            labels::setColors(defaults);
        // The defaults are copied into the values already read as well, so the rows show them even
        // when a damaged file keeps them from being written.
        for (const auto &[name, color] : std::as_const(defaults))
            stored.set(name, color);
    }
    const QList<rovenzia::SettingsValues::Entry> &entries = stored.entries();
    // Only the first ten entries fill rows; an eleventh and any later entries stay in the store
    // but are not shown. A colour text that is not a number, for example "abc", shows as 0.
    for (qsizetype i = 0; i < entries.size() && i < LabelCount; ++i) {
        bool isNumber = false;
        int color = entries[i].second.toInt(&isNumber);
        if (!isNumber)
            color = 0;
        ui->edLbl[i]->setText(entries[i].first);
        ui->AdvColor[i]->setColorValue(color);
    }
}

void TfrmPersLabels::btnOkClick()
{
    QList<std::pair<QString, QString>> colors;
    // Rows with an empty name are skipped: with names only in rows 1 and 3, two pairs are written,
    // in row order.
    for (int i = 0; i < LabelCount; ++i) {
        const QString name = ui->edLbl[i]->text();
        if (!name.isEmpty())
            colors.append({name, QString::number(ui->AdvColor[i]->colorValue())});
    }
    QString backup;
    // Refusing to replace a damaged file keeps the window open, with nothing written.
    if (!rovenzia::mayReplaceDamagedSettings(settingsKey(), this, &backup))
        return;
    // With every name empty nothing is written, so the store keeps what it held.
    if (!colors.isEmpty())
        rovenzia::settings::labels::setColors(colors);
    rovenzia::toldBackup(backup, this);
    accept();
}

void TfrmPersLabels::DelLabelsClick(int row)
{
    if (row < 1 || row > LabelCount)
        return;
    const QString name = ui->edLbl[row - 1]->text();
    // The name as typed is what gets removed, and a row with no name only reloads. The reload
    // refills every row from the store, which drops any typing not yet saved with Ok.
    if (!name.isEmpty())
        rovenzia::settings::labels::remove(name);
    LoadLabels();
}

void TfrmPersLabels::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example a restore; only the shows the
    // program asks for reload the rows.
    if (!event->spontaneous())
        rovenzia::runGuarded([this] { LoadLabels(); });
}

#include "moc_PersLabelsU.cpp"
