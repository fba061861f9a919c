/*
 * Turns SIGINT and SIGTERM into a Qt signal by way of a pipe. The constructor opens the pipe,
 * attaches the notifier to its read end and only then installs the handlers. The handler writes
 * the signal number as one byte, and readPipe emits that number from the event loop. Handler and
 * object share the pipe and the counter through file-level variables, because a signal handler
 * receives nothing but the number.
 */
#include "app/main/termination_signals.h"

#include "core/runtime/message.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace
{

int g_aiPipe[2] = {-1, -1};
std::atomic<int> g_iSignalsSeen{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free counter");

extern "C" void onTerminationSignal(int iSignal)
{
    // A second signal: the user does not want to wait for the shut-down.
    if (g_iSignalsSeen.fetch_add(1) > 0)
        _exit(128 + iSignal);
    // The interrupted code may be about to read errno from its own failed call, and write can
    // change it.
    const int iSavedErrno = errno;
    const unsigned char c = static_cast<unsigned char>(iSignal);
    ssize_t iWritten = write(g_aiPipe[1], &c, 1);
    (void)iWritten;
    errno = iSavedErrno;
}

// A signal the program was started with ignored (a background job of a
// shell, nohup) stays ignored, as the starter meant.
bool isIgnored(int iSignal)
{
    struct sigaction sCurrent;
    return sigaction(iSignal, nullptr, &sCurrent) == 0 && sCurrent.sa_handler == SIG_IGN;
}

bool setHandler(int iSignal, void (*pfHandler)(int))
{
    struct sigaction sAction;
    std::memset(&sAction, 0, sizeof(sAction));
    sAction.sa_handler = pfHandler;
    sigemptyset(&sAction.sa_mask);
    // Neither signal interrupts the handler of the other.
    sigaddset(&sAction.sa_mask, SIGINT);
    sigaddset(&sAction.sa_mask, SIGTERM);
    sAction.sa_flags = SA_RESTART;
    return sigaction(iSignal, &sAction, nullptr) == 0;
}

} // namespace

TovixTerminationSignals::TovixTerminationSignals(QObject* parent) : QObject(parent)
{
    if (pipe2(g_aiPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Ctrl-C and SIGTERM end the program at once: %s.",
                             std::strerror(errno));
        g_aiPipe[0] = g_aiPipe[1] = -1;
        return;
    }
    g_iSignalsSeen.store(0);
    m_pNotifier = new QSocketNotifier(g_aiPipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &TovixTerminationSignals::readPipe);
    for (int iSignal : {SIGINT, SIGTERM})
    {
        // An ignored signal leaves its m_aiHandled entry at 0, so the destructor does not touch it
        // either.
        if (isIgnored(iSignal))
            continue;
        if (!setHandler(iSignal, onTerminationSignal))
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s ends the program at once: %s.",
                                 iSignal == SIGINT ? "Ctrl-C" : "SIGTERM", std::strerror(errno));
        else
            m_aiHandled[iSignal == SIGINT ? 0 : 1] = iSignal;
    }
}

TovixTerminationSignals::~TovixTerminationSignals()
{
    // The handlers go before the pipe is closed; otherwise a late signal would write to a closed
    // or reused descriptor.
    for (int iSignal : m_aiHandled)
        if (iSignal != 0)
            setHandler(iSignal, SIG_DFL);
    delete m_pNotifier;
    m_pNotifier = nullptr;
    for (int& fd : g_aiPipe)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

void TovixTerminationSignals::readPipe()
{
    unsigned char c = 0;
    // The pipe is non-blocking, so read returns -1 once it is empty and the loop ends instead of
    // stalling the event loop.
    while (read(g_aiPipe[0], &c, 1) == 1)
        emit received(static_cast<int>(c));
}
