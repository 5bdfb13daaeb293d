/*
 * Turns SIGTERM, SIGHUP and SIGINT into the requested Qt signal. The handler writes the signal
 * number as one byte into a socket pair, a QSocketNotifier on the other end wakes the event loop,
 * and readPending emits once per byte. If the socket pair cannot be made, no handler is installed.
 */
#include "runtime/termination_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrane {

namespace {

int pipeEnds[2] = {-1, -1};
constexpr int kHandled[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int signalNumber)
{
    // write may change errno, and the interrupted code could be about to read it.
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    // Neither end ever blocks: a full pipe already holds a byte that does the job, and the reader
    // stops when the pipe is empty.
    for (const int end : pipeEnds)
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kHandled)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kHandled)
        ::sigaction(signalNumber, &action, nullptr);
    for (int &end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void TerminationSignals::readPending()
{
    char byte = 0;
    // The non-blocking read fails once the pipe is empty, so signals that arrive together each get
    // one emit.
    while (::read(pipeEnds[1], &byte, 1) == 1)
        emit requested(int(static_cast<unsigned char>(byte)));
}

} // namespace ostrane
