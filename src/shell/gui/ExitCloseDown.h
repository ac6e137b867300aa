#pragma once

#include <functional>

namespace rendo::gui {

// Runs the wizard's close-down when the process ends through exit() while
// the wizard is open. Qt's X11 plugin calls exit(1) the moment the connection
// to the X server breaks (the server died, the client was killed): no event,
// no filter and no signal comes first, so the exit path is the only place
// left to release the data set, remove the logon record and tell the caller.
//
// The close-down must run before what the database client tears down at
// exit. Handlers registered with atexit run in reverse order, and the client
// registers some of its own when it first connects; renew() registers the
// handler again after each connection, so that the latest registration (the
// first to run) comes after the client's. The close-down runs at most once,
// on a thread of its own (exit has already destroyed the calling thread's
// thread-local objects), while the GUI thread waits in exit.
class ExitCloseDown {
public:
    explicit ExitCloseDown(std::function<void()> closeDown);
    // Disarms: a normal end has done (or will do) its own close-down.
    ~ExitCloseDown();
    ExitCloseDown(const ExitCloseDown&) = delete;
    ExitCloseDown& operator=(const ExitCloseDown&) = delete;

    // Registers the handler again, to run before what was registered so far.
    void renew();
};

}  // namespace rendo::gui
