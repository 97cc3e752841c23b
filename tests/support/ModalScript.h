#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace testsupport {

// Acts on the modal windows that the code under test opens with exec(), in
// the order they appear: each step waits for a new modal window of its class.
class ModalScript
{
public:
    ModalScript()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    ~ModalScript() { m_timer.stop(); }

    template <class Window>
    void then(std::function<void(Window &)> action)
    {
        m_steps.push_back([action](QWidget *w) {
            auto *window = qobject_cast<Window *>(w);
            if (!window)
                return false;
            action(*window);
            return true;
        });
    }
    int done() const { return m_done; }
    int pending() const { return static_cast<int>(m_steps.size()); }
    bool finished() const { return m_steps.empty(); }

private:
    void poll()
    {
        if (m_steps.empty())
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last || !modal->isVisible())
            return;
        if (m_steps.front()(modal)) {
            m_last = modal;
            m_steps.pop_front();
            ++m_done;
        }
    }
    std::deque<std::function<bool(QWidget *)>> m_steps;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_done = 0;
};

} // namespace testsupport
