#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAbstractButton;
class TfrmConfig;

namespace rovenzia {
class AppContext;
}

// The main menu and main window: one button per module, the login gate before
// each module, the connected user in the status bar, log-out and exit.
class TfrmStart : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmStart(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmStart() override;

    // Shows one module's window modally and frees it; runs after the gate.
    using ModuleOpener = std::function<void()>;
    // Wires a module button to its window and enables it. A module button
    // without an opener stays disabled until its window exists.
    void setModuleOpener(QAbstractButton *button, ModuleOpener opener);
    // The long-lived configuration window that "Configurazione" shows.
    void setConfigWindow(TfrmConfig *config) { m_config = config; }

    // Set by the first idle update, which asks for the login.
    bool FirstUpdateDone = false;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Ui;

    // The login gate: returns when the action may go on, throws
    // rovenzia::SilentAbort when it may not.
    void EnsureLogin();
    void UpdateUserStatus();

    // Run whenever the application becomes idle.
    void ActionListUpdate();
    void actnEsciUpdate();
    void actnEsciExecute();

    // Handlers; each may throw (rovenzia::Error, SilentAbort).
    void btnAnagraficaClick();
    void btnStockClick();
    void btnCambioGommeClick();
    void btnAgendaClick();
    void btnCRMClick();
    void btnMagazzinoClick();
    void btnPreventiviClick();
    void btnConfigClick();
    void bbInfoClick();

    void FormCreate();
    void connectHandlers();
    void wireModules();
    void openModule(QAbstractButton *button);
    // Runs a handler under the program's error handler, then schedules an
    // idle update.
    void run(void (TfrmStart::*handler)());
    void scheduleIdleUpdate();

    rovenzia::AppContext &m_context;
    std::unique_ptr<Ui> ui;
    TfrmConfig *m_config = nullptr;
    QHash<QAbstractButton *, ModuleOpener> m_openers;
    bool m_idleUpdatePending = false;
};
