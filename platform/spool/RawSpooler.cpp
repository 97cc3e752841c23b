/*
 * Sends one raw-format print job to a CUPS scheduler over a connection the spooler opens itself,
 * with a time limit on connecting and on every reply. openPrinter connects, resolves the queue
 * with one get-printer-attributes request and fetches the destination info. startJob,
 * startDocument, write and finishDocument then run in that order on that same connection, whose
 * handles live in Handles. m_jobId, m_documentOpen and m_jobComplete record how far the job got,
 * so cancelJob and closePrinter, which the destructor runs, undo only what exists.
 */
#include "platform/spool/RawSpooler.h"

#include <cups/cups.h>

#include <sys/socket.h>

namespace rovenzia {

namespace {

// Timeout callback for httpSetTimeout; returning 0 makes the library abandon the pending exchange
// instead of waiting again.
int giveUp(http_t *, void *)
{
    return 0; // a scheduler that stops answering is a failure, not a wait
}

// Our own connection, so that connecting and every reply are bounded in time.
http_t *connectScheduler(std::chrono::milliseconds timeout)
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                static_cast<int>(timeout.count()), nullptr);
    if (http)
        httpSetTimeout(http, static_cast<double>(timeout.count()) / 1000.0, &giveUp, nullptr);
    return http;
}

bool ippSucceeded(ipp_status_t status)
{
    // Accepts the whole successful range below 0x0200, so statuses such as
    // successful-ok-ignored-or-substituted-attributes also pass.
    return status >= IPP_STATUS_OK && status < IPP_STATUS_REDIRECTION_OTHER_SITE;
}

// Asks the scheduler for one queue on our own connection. cupsGetNamedDest
// would, for a name it does not find, go on to enumerate every destination
// over the library's default connection, which has no time limit.
cups_dest_t *findQueue(http_t *http, const QByteArray &queue, const QByteArray &instance)
{
    char uri[HTTP_MAX_URI];
    // HTTP_URI_CODING_ALL percent-encodes the queue name; a URI longer than HTTP_MAX_URI fails
    // here and yields no destination.
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         queue.constData())
        != HTTP_URI_STATUS_OK)
        return nullptr;
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"printer-name", "printer-uri-supported"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    // cupsDoRequest frees the request; a null response means the exchange failed or timed out.
    ipp_t *response = cupsDoRequest(http, request, "/");
    if (!response)
        return nullptr;
    cups_dest_t *dest = nullptr;
    ipp_attribute_t *name = ippFindAttribute(response, "printer-name", IPP_TAG_NAME);
    ipp_attribute_t *supported = ippFindAttribute(response, "printer-uri-supported", IPP_TAG_URI);
    // Without a successful status and both attributes, dest stays null and the caller's error text
    // comes from cupsLastErrorString.
    if (ippSucceeded(ippGetStatusCode(response)) && name && supported) {
        // An empty instance is passed as null, so "Office/" resolves like "Office". The
        // printer-uri-supported option lets cupsCopyDestInfo and the job calls reach the queue.
        cupsAddDest(ippGetString(name, 0, nullptr), instance.isEmpty() ? nullptr : instance.constData(), 0, &dest);
        if (dest)
            dest->num_options = cupsAddOption("printer-uri-supported", ippGetString(supported, 0, nullptr),
                                              dest->num_options, &dest->options);
    }
    ippDelete(response);
    return dest;
}

} // namespace

struct RawSpooler::Handles
{
    http_t *http = nullptr;
    cups_dest_t *dest = nullptr;
    cups_dinfo_t *info = nullptr;
    QByteArray title;
};

RawSpooler::RawSpooler() = default;

RawSpooler::~RawSpooler()
{
    // Cancelling comes first because it needs the destination that closePrinter frees.
    cancelJob();
    closePrinter();
}

QString RawSpooler::defaultPrinterName()
{
    http_t *http = connectScheduler(DefaultTimeout);
    if (!http)
        return {};
    QString name;
    // A null name asks for the default destination.
    if (cups_dest_t *dest = cupsGetNamedDest(http, nullptr, nullptr)) {
        name = QString::fromUtf8(dest->name);
        if (dest->instance)
            name += u'/' + QString::fromUtf8(dest->instance);
        cupsFreeDests(1, dest);
    }
    httpClose(http);
    return name;
}

void RawSpooler::fail(const char *step)
{
    m_lastError = QString::fromUtf8(step) + QStringLiteral(": ") + QString::fromUtf8(cupsLastErrorString());
}

bool RawSpooler::openPrinter(const QString &name)
{
    closePrinter();
    // Handles exist even when a later step fails; startJob then refuses because info is still
    // null.
    m_h = std::make_unique<Handles>();
    m_h->http = connectScheduler(m_timeout);
    if (!m_h->http) {
        m_lastError = QStringLiteral("connect: ") + QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    // "name/instance" names an instance of a queue, as lpoptions writes it.
    const qsizetype slash = name.indexOf(u'/');
    // "Office/draft" gives queue "Office" and instance "draft"; "Office" gives an empty instance.
    const QByteArray queue = (slash < 0 ? name : name.left(slash)).toUtf8();
    const QByteArray instance = slash < 0 ? QByteArray() : name.mid(slash + 1).toUtf8();
    if (queue.isEmpty()) {
        m_lastError = QStringLiteral("no printer name");
        return false;
    }
    m_h->dest = findQueue(m_h->http, queue, instance);
    if (!m_h->dest) {
        fail("get destination");
        return false;
    }
    m_h->info = cupsCopyDestInfo(m_h->http, m_h->dest);
    if (!m_h->info) {
        fail("destination info");
        return false;
    }
    return true;
}

bool RawSpooler::startJob(const QString &title)
{
    if (!m_h || !m_h->info)
        return false;
    // Kept in Handles because startDocument passes the same title again.
    m_h->title = title.toUtf8();
    int jobId = 0;
    const ipp_status_t status = cupsCreateDestJob(m_h->http, m_h->dest, m_h->info, &jobId, m_h->title.constData(), 0,
                                                  nullptr);
    // A zero or negative job id counts as failure even with a successful status.
    if (!ippSucceeded(status) || jobId <= 0) {
        fail("create job");
        return false;
    }
    m_jobId = jobId;
    m_jobComplete = false;
    return true;
}

bool RawSpooler::startDocument()
{
    if (!m_h || m_jobId <= 0)
        return false;
    const http_status_t status = cupsStartDestDocument(m_h->http, m_h->dest, m_h->info, m_jobId, m_h->title.constData(),
                                                       CUPS_FORMAT_RAW, 0, nullptr, 1);
    if (status != HTTP_STATUS_CONTINUE) {
        fail("start document");
        return false;
    }
    m_documentOpen = true;
    return true;
}

bool RawSpooler::write(const QByteArray &data)
{
    if (!m_h || !m_documentOpen)
        return false;
    if (data.isEmpty())
        return true;
    // The bytes go into the body of the send-document request that is still open.
    const http_status_t status = cupsWriteRequestData(m_h->http, data.constData(), static_cast<size_t>(data.size()));
    if (status != HTTP_STATUS_CONTINUE) {
        fail("write");
        return false;
    }
    return true;
}

bool RawSpooler::finishDocument()
{
    if (!m_h || !m_documentOpen)
        return false;
    // Cleared first so cancelJob never finishes the document twice; the job stays incomplete on
    // failure and is still cancelled.
    m_documentOpen = false;
    const ipp_status_t status = cupsFinishDestDocument(m_h->http, m_h->dest, m_h->info);
    if (!ippSucceeded(status)) {
        fail("finish document");
        return false;
    }
    m_jobComplete = true;
    return true;
}

void RawSpooler::cancelJob()
{
    if (!m_h || m_jobId <= 0 || m_jobComplete)
        return;
    if (m_documentOpen) {
        // Ends the pending request so the connection is in a known state.
        m_documentOpen = false;
        // The status is ignored; the job is cancelled next regardless.
        cupsFinishDestDocument(m_h->http, m_h->dest, m_h->info);
    }
    // A fresh connection: the job's own one may have broken down mid-request.
    if (http_t *http = connectScheduler(m_timeout)) {
        cupsCancelDestJob(http, m_h->dest, m_jobId);
        httpClose(http);
    }
    // Marked complete even when no connection could be made, so the destructor does not try again.
    m_jobComplete = true;
}

void RawSpooler::closePrinter()
{
    if (!m_h)
        return;
    if (m_h->info)
        cupsFreeDestInfo(m_h->info);
    if (m_h->dest)
        cupsFreeDests(1, m_h->dest);
    if (m_h->http)
        httpClose(m_h->http);
    m_h.reset();
    // Job state is reset along with the handles, so a reopened printer starts without a job.
    m_jobId = 0;
    m_documentOpen = false;
    m_jobComplete = false;
}

} // namespace rovenzia
