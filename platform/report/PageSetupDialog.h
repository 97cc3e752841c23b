#pragma once

#include <QDialog>
#include <QPageLayout>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;

namespace rovenzia::report {

// Paper size, orientation and margins of a report, offered from its preview.
// Opens on the report's present setup; OK gives it back changed.
class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PageSetupDialog(const QPageLayout &current, QWidget *parent = nullptr);

    QPageLayout pageLayout() const;

    void accept() override;

    QComboBox *cbPaperSize = nullptr;
    QDoubleSpinBox *spinWidth = nullptr, *spinHeight = nullptr;
    QRadioButton *rbPortrait = nullptr, *rbLandscape = nullptr;
    QDoubleSpinBox *spinMarginLeft = nullptr, *spinMarginRight = nullptr;
    QDoubleSpinBox *spinMarginTop = nullptr, *spinMarginBottom = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

private:
    void paperChosen();
};

} // namespace rovenzia::report
