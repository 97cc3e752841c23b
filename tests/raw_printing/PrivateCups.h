#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A CUPS scheduler of the test's own: configuration, spool and logs in a
// temporary folder, listening on 127.0.0.1 only, so the machine's own CUPS
// is not touched. The process's CUPS client is pointed at it.
class PrivateCups
{
public:
    // A limit above 0 makes the scheduler refuse requests larger than that many bytes.
    explicit PrivateCups(qint64 requestBodyLimit = 0);
    ~PrivateCups();
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    // Empty when the scheduler runs; otherwise why it cannot run here.
    QString unavailable() const { return m_unavailable; }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    // Runs a CUPS admin command (lpadmin, cupsreject, ...) against this
    // scheduler; true when it exits 0 within 20 s.
    bool admin(const QString &program, QStringList arguments, QString *output = nullptr) const;

    // Jobs of one queue: (title, state) as the scheduler reports them.
    struct Job
    {
        int id;
        QString title;
        int state; // ipp_jstate_t
    };
    std::vector<Job> jobs(const QString &printer, bool activeOnly) const;

    QString errorLog() const;

private:
    QString start(qint64 requestBodyLimit);
    // One try at running the scheduler on a port found free.
    QString launch(const QString &cupsd, qint64 requestBodyLimit);
    void stopScheduler();

    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QProcess m_cupsd;
    QString m_unavailable;
};

// The printer's side of a socket:// queue on 127.0.0.1: each connection is
// read until the sender closes it and kept as one received job.
class RawListener
{
public:
    RawListener();
    ~RawListener();
    RawListener(const RawListener &) = delete;
    RawListener &operator=(const RawListener &) = delete;

    quint16 port() const { return m_port; }
    // Waits at most `timeout` until `count` connections have been read whole.
    std::vector<QByteArray> waitForJobs(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void run();

    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<QByteArray> m_received;
    std::thread m_thread;
};
