#include "shell/gui/ExitCloseDown.h"

#include <cstdlib>
#include <thread>
#include <utility>

namespace rendo::gui {
namespace {

// Only the GUI thread arms, disarms and (through Qt's exit) runs it.
std::function<void()> g_closeDown;

void runCloseDown()
{
    if (!g_closeDown) {
        return;
    }
    const std::function<void()> closeDown = std::exchange(g_closeDown, {});
    // exit() has already destroyed this thread's thread-local objects (the
    // text converters of the database layer among them): the close-down runs
    // on a thread of its own, which makes fresh ones.
    std::thread closing(closeDown);
    closing.join();
}

}  // namespace

ExitCloseDown::ExitCloseDown(std::function<void()> closeDown)
{
    g_closeDown = std::move(closeDown);
    renew();
}

ExitCloseDown::~ExitCloseDown()
{
    g_closeDown = {};
}

void ExitCloseDown::renew()
{
    std::atexit(runCloseDown);
}

}  // namespace rendo::gui
