#pragma once

#include <atomic>
#include <thread>

namespace rendo::platform {

// Turns SIGTERM, SIGINT and SIGHUP into a stop request (requestStop) that the
// run answers at its next stop point, instead of letting them reach the
// Firebird client library: its own handlers shut every connection down while
// the program is still using them, and the process then crashes on its way
// out.
//
// Create it first thing in main, before any library can start a thread: the
// signals are blocked in the creating thread, so every thread started later
// inherits the block, and one watcher thread takes them with sigwait. A
// second stop signal ends the process at once, killed by that signal, for a
// user who does not want to wait for the close-down.
class StopSignals {
public:
    StopSignals();
    // Stops the watcher at once; the signals stay blocked (a signal after
    // this point stays pending until the process ends).
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void watch();

    std::atomic<bool> m_leaving{false};
    std::thread m_watcher;
};

}  // namespace rendo::platform
