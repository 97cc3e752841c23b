#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the banner, the program's name and version.
class TfmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *parent = nullptr);

    QLabel *lbAppName = nullptr;
    QLabel *lbVersion = nullptr;
    QLabel *lbNotice = nullptr;
    QPushButton *OKButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
};
