#pragma once

#include <exception>

namespace rendo {

// A stop signal (SIGTERM, SIGINT, SIGHUP) asked the run to end. Long loops
// call throwIfStopRequested() between steps; whoever owns the run catches
// StopRequested, closes down as after any failure, and ends with the
// conventional status 128 + signal.
class StopRequested : public std::exception {
public:
    explicit StopRequested(int signalNumber) noexcept : m_signal(signalNumber) {}
    const char* what() const noexcept override;
    int signalNumber() const noexcept { return m_signal; }

private:
    int m_signal;
};

// Records the signal; safe to call from a signal handler or any thread. The
// first signal counts.
void requestStop(int signalNumber) noexcept;

// The signal that asked to stop, or 0.
int stopSignal() noexcept;

// Throws StopRequested once a stop was requested.
void throwIfStopRequested();

// Forgets a request (tests only: a process runs at most one export).
void clearStopRequest() noexcept;

}  // namespace rendo
