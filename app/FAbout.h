#pragma once

#include <QDialog>

#include <memory>

// The about box: the banner, the program's name and version.
class TfmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *parent = nullptr);
    ~TfmAbout() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Ui;

    void FormCreate();

    std::unique_ptr<Ui> ui;
};
