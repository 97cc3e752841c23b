#pragma once

#include <QObject>

class QSocketNotifier;

namespace rovenzia {

// SIGTERM and SIGINT delivered as a Qt signal inside the message loop: the
// handler itself only writes a byte to a pipe, everything else happens in
// ordinary code. One at a time; the previous handlers come back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace rovenzia
