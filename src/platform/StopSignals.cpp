#include "platform/StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include "common/StopRequest.h"

namespace rendo::platform {
namespace {

sigset_t stopSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// Ends the process as the signal's default action would.
[[noreturn]] void dieBy(int signalNumber)
{
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
    // Not reached for the three stop signals; a last resort all the same.
    _exit(128 + signalNumber);
}

}  // namespace

StopSignals::StopSignals()
{
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_watcher = std::thread([this] { watch(); });
}

StopSignals::~StopSignals()
{
    // Woken by a signal of the set sent to the watcher alone, which it then
    // takes as the word to leave.
    m_leaving = true;
    pthread_kill(m_watcher.native_handle(), SIGTERM);
    m_watcher.join();
}

void StopSignals::watch()
{
    const sigset_t set = stopSet();
    for (;;) {
        int signalNumber = 0;
        if (sigwait(&set, &signalNumber) != 0) {
            continue;
        }
        if (m_leaving) {
            return;
        }
        if (stopSignal() != 0) {
            dieBy(signalNumber);
        }
        requestStop(signalNumber);
    }
}

}  // namespace rendo::platform
