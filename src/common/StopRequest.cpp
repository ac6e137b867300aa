/*
 * Holds one process-wide stop signal, set from any thread or signal handler, and a per-thread
 * count of armed StopPoints scopes that decides whether throwIfStopRequested throws.
 */
#include "common/StopRequest.h"

#include <atomic>

namespace rendo {
namespace {

std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

thread_local int t_armed = 0;

}  // namespace

const char* StopRequested::message() noexcept
{
    return "処理を中断しました。";
}

void requestStop(int signalNumber) noexcept
{
    int expected = 0;
    // Only a 0 is replaced, so the first signal stays.
    g_stopSignal.compare_exchange_strong(expected, signalNumber);
}

int stopSignal() noexcept
{
    return g_stopSignal.load();
}

void throwIfStopRequested()
{
    if (t_armed == 0) {
        return;
    }
    if (const int signalNumber = g_stopSignal.load(std::memory_order_relaxed); signalNumber != 0) {
        throw StopRequested(signalNumber);
    }
}

StopPoints::StopPoints()
{
    // Checked before counting: a throw here skips the destructor, so the count stays balanced.
    if (const int signalNumber = stopSignal(); signalNumber != 0) {
        throw StopRequested(signalNumber);
    }
    ++t_armed;
}

StopPoints::~StopPoints()
{
    --t_armed;
}

void clearStopRequest() noexcept
{
    g_stopSignal.store(0);
}

}  // namespace rendo
