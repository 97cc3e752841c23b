#pragma once

#include <QWidget>

#include <memory>

// The start-up splash: the banner, a turning tyre and the program's version.
// Hiding it keeps it on screen, repainted and animating, for three more
// seconds first (the setting SplashHold, in milliseconds, which tests
// shorten).
class TfrmSplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplashScreen(QWidget *parent = nullptr);
    ~TfrmSplashScreen() override;

    void setVisible(bool visible) override;

    // The wait before the window goes, processing events after each pause.
    static constexpr int DefaultHoldMs = 3000;
    static int holdMs();
    static constexpr int HidePauseMs = 150;

private:
    struct Ui;

    void FormCreate();
    void FormHide();

    std::unique_ptr<Ui> ui;
};
