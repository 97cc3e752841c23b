/*
 * Builds a page setup dialog from a QPageLayout and turns its widgets back into one. The paper
 * combo holds six standard sizes plus a custom entry, each tagged with its page size id or kCustom
 * as item data. paperChosen enables the width and height spins only for the custom entry and
 * otherwise fills them with the standard size. pageLayout reads the combo, spins and radio
 * buttons, and accept closes the dialog only when the margins leave at least 10 mm of paper each
 * way.
 */
#include "platform/report/PageSetupDialog.h"

#include "platform/widgets/Dialogs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace rovenzia::report {

namespace {

// Combo data for the custom entry, distinct from the ids listed in kSizes.
constexpr int kCustom = -1;
const QPageSize::PageSizeId kSizes[] = {QPageSize::A3, QPageSize::A4,     QPageSize::A5,
                                        QPageSize::B5, QPageSize::Letter, QPageSize::Legal};

// A millimetre spin box from 0 to max with one decimal; callers may raise the minimum afterwards.
QDoubleSpinBox *millimetres(const QString &name, double max, QWidget *parent)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, max);
    spin->setDecimals(1);
    spin->setSuffix(u" mm"_s);
    return spin;
}

} // namespace

PageSetupDialog::PageSetupDialog(const QPageLayout &current, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmPageSetup"_s);
    setWindowTitle(u"Imposta pagina"_s);

    cbPaperSize = new QComboBox(this);
    cbPaperSize->setObjectName(u"cbPaperSize"_s);
    for (QPageSize::PageSizeId id : kSizes)
        cbPaperSize->addItem(QPageSize::name(id), int(id));
    cbPaperSize->addItem(u"Personalizzato"_s, kCustom);
    spinWidth = millimetres(u"spinWidth"_s, 2000, this);
    spinHeight = millimetres(u"spinHeight"_s, 2000, this);
    // A paper at least 20 mm each way keeps the 10 mm margin check in accept meaningful.
    spinWidth->setMinimum(20);
    spinHeight->setMinimum(20);
    rbPortrait = new QRadioButton(u"Verticale"_s, this);
    rbPortrait->setObjectName(u"rbPortrait"_s);
    rbLandscape = new QRadioButton(u"Orizzontale"_s, this);
    rbLandscape->setObjectName(u"rbLandscape"_s);
    spinMarginLeft = millimetres(u"spinMarginLeft"_s, 200, this);
    spinMarginRight = millimetres(u"spinMarginRight"_s, 200, this);
    spinMarginTop = millimetres(u"spinMarginTop"_s, 200, this);
    spinMarginBottom = millimetres(u"spinMarginBottom"_s, 200, this);
    btnOk = new QPushButton(u"OK"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Annulla"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);

    auto *paper = new QGroupBox(u"Carta"_s, this);
    auto *paperForm = new QFormLayout(paper);
    paperForm->addRow(u"Formato:"_s, cbPaperSize);
    paperForm->addRow(u"Larghezza:"_s, spinWidth);
    paperForm->addRow(u"Altezza:"_s, spinHeight);
    auto *orientation = new QGroupBox(u"Orientamento"_s, this);
    auto *orientationRow = new QHBoxLayout(orientation);
    orientationRow->addWidget(rbPortrait);
    orientationRow->addWidget(rbLandscape);
    auto *margins = new QGroupBox(u"Margini"_s, this);
    auto *marginForm = new QFormLayout(margins);
    marginForm->addRow(u"Sinistro:"_s, spinMarginLeft);
    marginForm->addRow(u"Destro:"_s, spinMarginRight);
    marginForm->addRow(u"Superiore:"_s, spinMarginTop);
    marginForm->addRow(u"Inferiore:"_s, spinMarginBottom);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paper);
    layout->addWidget(orientation);
    layout->addWidget(margins);
    layout->addLayout(buttons);

    // The page as it stands; sizes are shown upright, the orientation turns them.
    const QPageSize size = current.pageSize();
    const QSizeF upright = size.size(QPageSize::Millimeter);
    // A Custom page, or a size not among the six, selects the custom entry; findData returning -1
    // also falls back to it.
    const int index = cbPaperSize->findData(size.id() == QPageSize::Custom ? kCustom : int(size.id()));
    cbPaperSize->setCurrentIndex(index >= 0 ? index : cbPaperSize->findData(kCustom));
    // Sizes are read upright, so a landscape A4 still shows 210 by 297.
    spinWidth->setValue(upright.width());
    spinHeight->setValue(upright.height());
    (current.orientation() == QPageLayout::Landscape ? rbLandscape : rbPortrait)->setChecked(true);
    const QMarginsF m = current.margins(QPageLayout::Millimeter);
    spinMarginLeft->setValue(m.left());
    spinMarginRight->setValue(m.right());
    spinMarginTop->setValue(m.top());
    spinMarginBottom->setValue(m.bottom());
    // Called directly because the signal is connected only below, after the initial index was set,
    // so it sets the spins' enabled state and standard values once.
    paperChosen();

    connect(cbPaperSize, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChosen);
    connect(btnOk, &QPushButton::clicked, this, &PageSetupDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &PageSetupDialog::reject);
}

void PageSetupDialog::paperChosen()
{
    // The data is the int stored with each entry, either a page size id or kCustom.
    const int id = cbPaperSize->currentData().toInt();
    const bool custom = id == kCustom;
    spinWidth->setEnabled(custom);
    spinHeight->setEnabled(custom);
    if (!custom) {
        // Standard sizes are shown upright in millimetres, overwriting whatever the spins held.
        const QSizeF mm = QPageSize::size(QPageSize::PageSizeId(id), QPageSize::Millimeter);
        spinWidth->setValue(mm.width());
        spinHeight->setValue(mm.height());
    }
}

QPageLayout PageSetupDialog::pageLayout() const
{
    const int id = cbPaperSize->currentData().toInt();
    // ExactMatch keeps the typed size as given instead of letting it match a nearby standard size.
    const QPageSize size = id == kCustom ? QPageSize(QSizeF(spinWidth->value(), spinHeight->value()),
                                                     QPageSize::Millimeter, QString(), QPageSize::ExactMatch)
                                         : QPageSize(QPageSize::PageSizeId(id));
    // QMarginsF takes left, top, right, bottom, which differs from the order of the spins on
    // screen.
    return QPageLayout(size, rbLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(spinMarginLeft->value(), spinMarginTop->value(), spinMarginRight->value(),
                                 spinMarginBottom->value()),
                       QPageLayout::Millimeter);
}

void PageSetupDialog::accept()
{
    // The margins must leave room to print on.
    const QSizeF paper = pageLayout().fullRect(QPageLayout::Millimeter).size();
    // fullRect follows the orientation: A4 portrait needs left plus right under 200 mm, while
    // landscape allows up to 287 mm.
    if (spinMarginLeft->value() + spinMarginRight->value() >= paper.width() - 10
        || spinMarginTop->value() + spinMarginBottom->value() >= paper.height() - 10) {
        // The dialog stays open so the margins can be corrected.
        Dialogs::warning(u"I margini sono troppo grandi per il formato scelto."_s, windowTitle(), this);
        return;
    }
    QDialog::accept();
}

} // namespace rovenzia::report

#include "moc_PageSetupDialog.cpp"
