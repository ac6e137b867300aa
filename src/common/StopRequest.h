#pragma once

namespace rendo {

// A stop signal (SIGTERM, SIGINT, SIGHUP) asked the run to end. Inside an
// armed StopPoints scope, long loops call throwIfStopRequested() between
// steps; whoever owns the run catches StopRequested, closes down as after any
// failure, and ends with the conventional status 128 + signal.
//
// StopRequested is deliberately no std::exception: no handler on the way that
// turns failures into messages may mistake a stop for a failure. Outside an
// armed scope (the close-down, which must still run its bookkeeping) the
// checks do nothing.
class StopRequested {
public:
    explicit StopRequested(int signalNumber) noexcept : m_signal(signalNumber) {}
    int signalNumber() const noexcept { return m_signal; }
    // "処理を中断しました。"
    static const char* message() noexcept;

private:
    int m_signal;
};

// Records the signal; safe to call from a signal handler or any thread. The
// first signal counts.
void requestStop(int signalNumber) noexcept;

// The signal that asked to stop, or 0.
int stopSignal() noexcept;

// Throws StopRequested once a stop was requested, inside an armed scope on
// this thread.
void throwIfStopRequested();

// Arms the checks on this thread for its lifetime (nestable). Checks the
// request once on entry.
class StopPoints {
public:
    StopPoints();
    ~StopPoints();
    StopPoints(const StopPoints&) = delete;
    StopPoints& operator=(const StopPoints&) = delete;
};

// Forgets a request (tests only: a process runs at most one export).
void clearStopRequest() noexcept;

}  // namespace rendo
