#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

namespace rovenzia {

// One raw print job on a CUPS destination, taken step by step:
// openPrinter, startJob (create-job), startDocument (send-document, format
// application/vnd.cups-raw, the job's only document), write, finishDocument,
// closePrinter. A step that fails returns false and leaves its text in
// lastError(). The destructor tidies up whatever is still open, cancelling a
// job whose document was not finished, so no half-made job stays behind.
class RawSpooler
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{30'000};

    RawSpooler();
    ~RawSpooler();
    RawSpooler(const RawSpooler &) = delete;
    RawSpooler &operator=(const RawSpooler &) = delete;

    // The scheduler's (or the user's lpoptions') default destination, "name" or
    // "name/instance"; empty when there is none or the scheduler cannot be reached.
    static QString defaultPrinterName();

    // Every exchange with the scheduler gives up after this long.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // false when the scheduler cannot be reached or has no such destination.
    bool openPrinter(const QString &name);
    bool startJob(const QString &title);
    bool startDocument();
    // Sends all of `data`; false on any short or failed write.
    bool write(const QByteArray &data);
    bool finishDocument();
    // Cancels the job when it was created and its document not finished.
    void cancelJob();
    void closePrinter();

    int jobId() const { return m_jobId; }
    QString lastError() const { return m_lastError; }

private:
    struct Handles;
    void fail(const char *step);

    std::unique_ptr<Handles> m_h;
    int m_jobId = 0;
    bool m_documentOpen = false;
    bool m_jobComplete = false;
    std::chrono::milliseconds m_timeout = DefaultTimeout;
    QString m_lastError;
};

} // namespace rovenzia
