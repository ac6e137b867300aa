#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "common/StopRequest.h"
#include "platform/StopSignals.h"

namespace rendo::platform {
namespace {

// What the child of a test answers when the signals did not act as expected.
constexpr int kNoStopRequest = 3;
constexpr int kStillAlive = 4;

bool waitForStopRequest()
{
    for (int i = 0; i < 500 && stopSignal() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return stopSignal() != 0;
}

// Runs body in a child process, so that the signals and the process-wide
// stop request do not touch the test program; answers the raw wait status.
template <typename Body>
int inChild(Body body)
{
    const pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

class StopSignalsTest : public ::testing::TestWithParam<int> {};

// The first stop signal becomes a stop request and nothing else; a second one
// ends the process at once, killed by that signal.
TEST_P(StopSignalsTest, TheFirstAsksToStopTheSecondEndsTheProcess)
{
    const int signalNumber = GetParam();
    const int status = inChild([signalNumber] {
        const StopSignals stopSignals;
        kill(getpid(), signalNumber);
        if (!waitForStopRequest() || stopSignal() != signalNumber) {
            return kNoStopRequest;
        }
        kill(getpid(), signalNumber);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        return kStillAlive;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signalNumber);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& signalCase) {
                             return std::string(sigabbrev_np(signalCase.param));
                         });

// A thread started after the watcher inherits the block: a signal can only
// reach the watcher, never a library's own handler.
TEST(StopSignalsThreadTest, ThreadsStartedLaterNeverTakeTheSignals)
{
    const int status = inChild([] {
        const StopSignals stopSignals;
        sigset_t blocked;
        std::thread([&blocked] { pthread_sigmask(SIG_BLOCK, nullptr, &blocked); }).join();
        return sigismember(&blocked, SIGTERM) == 1 && sigismember(&blocked, SIGINT) == 1 &&
                       sigismember(&blocked, SIGHUP) == 1
                   ? 0
                   : 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The watcher is woken to leave with a signal of its set: that is no stop.
TEST(StopSignalsThreadTest, LeavingIsNoStopRequest)
{
    const int status = inChild([] {
        {
            const StopSignals stopSignals;
        }
        return stopSignal() == 0 ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace rendo::platform
