/*
 * Delivers SIGINT and SIGTERM through the message loop. The constructor opens a non-blocking pipe,
 * watches its read end and installs onSignal, keeping the old handlers. onSignal writes the signal
 * number as one byte, and readPipe drains the bytes later. The pipe and saved handlers are shared
 * file-wide.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace rovenzia {

namespace {

int pipeFds[2] = {-1, -1};
struct sigaction previousInt
{
}, previousTerm{};

void onSignal(int number)
{
    // Restored afterwards because write may change errno under the code the signal interrupted.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // On failure m_notifier stays null, no handler is installed, and the destructor does nothing.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Handlers go back before the pipe closes, so no late signal writes to a closed descriptor.
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    delete m_notifier;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TerminationSignals::readPipe()
{
    // Told from the next turn of the message loop, not from inside the
    // notifier: detaching the embedded engine from in here never returned.
    unsigned char byte = 0;
    // The read end is non-blocking: the loop ends once the pipe is empty, so it handles several
    // signals that came together.
    while (::read(pipeFds[0], &byte, 1) == 1) {
        const int number = byte;
        QMetaObject::invokeMethod(
            this, [this, number] { emit received(number); }, Qt::QueuedConnection);
    }
}

} // namespace rovenzia

#include "moc_TerminationSignals.cpp"
