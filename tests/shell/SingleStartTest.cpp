/*
 * Tests guardSingleStart, which allows only one start while no other listed program or earlier
 * instance holds its named lock, and otherwise shows a single information message naming what
 * already runs. Each case starts flock(1) holders for the lock names it lists, in a temporary
 * runtime folder, and waits until NamedLock reports each one before calling the guard with
 * messages recorded. With nothing held, the returned lock must stay held, so a second call is
 * refused. Otherwise the guard must return nothing and must not leave the wizard lock behind
 * unless a holder took it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/core/SingleStart.h"
#include "support/MessageRecorder.h"
#include "support/ParamName.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

// The environment handed unchanged to the spawned flock process.
extern char** environ;

namespace rendo {
namespace {

// Another program holding a lock by the shared scheme: flock(1) on the lock
// file, as long as the object lives.
class LockHolder {
public:
    // The argv entries point into the strings of arguments, so that vector must stay alive until
    // posix_spawnp has returned; the array ends with the nullptr that exec-style argument lists
    // need.
    explicit LockHolder(const std::string& name)
    {
        const std::string file = platform::NamedLock::filePath(name);
        std::vector<std::string> arguments{"flock", "-x", file, "sleep", "60"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        // In a process group of its own, so that its sleeping child goes with
        // it, and without this test's output, which the test runner reads to
        // its end.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Process group 0 makes the child the leader of a new group whose id is its own pid, which
        // is what the destructor's kill(-m_pid) relies on.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // m_started records only whether the spawn succeeded; on failure the wait loop is skipped
        // and the destructor sends no signal.
        m_started = posix_spawnp(&m_pid, "flock", &files, &attributes, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        // flock takes the lock some time after the spawn returns, so this polls up to 200 times at
        // 10 ms, about two seconds; if the lock never appears the loop just ends and the caller's
        // ASSERT reports the name.
        for (int i = 0; m_started && i < 200 && !platform::NamedLock::exists(name); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // A negative pid signals the whole group, so sleep dies with flock; waitpid then reaps flock,
    // so no zombie holder outlives the object.
    ~LockHolder()
    {
        if (m_started) {
            ::kill(-m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    pid_t m_pid = 0;
    bool m_started = false;
};

// held lists the lock names taken before the guard runs, in that order; an empty message means the
// start must succeed.
struct GuardCase {
    std::string name;
    std::vector<std::string> held;
    std::string message;
};

class SingleStartTest : public ::testing::TestWithParam<GuardCase> {
protected:
    // Runs before any holder or guard call in the case, so lock files are made under this case's
    // own temporary folder.
    void SetUp() override { m_environment.set("RENDO_RUNTIME_DIR", m_folder.path().string()); }

    test::TemporaryFolder m_folder;
    test::ScopedEnvironment m_environment;
};

TEST_P(SingleStartTest, RefusesBesideTheFirstRunningProgram)
{
    const GuardCase& c = GetParam();
    std::vector<std::unique_ptr<LockHolder>> holders;
    for (const std::string& name : c.held) {
        holders.push_back(std::make_unique<LockHolder>(name));
        ASSERT_TRUE(platform::NamedLock::exists(name)) << name;
    }
    test::MessageRecorder messages;
    const auto lock = guardSingleStart();
    // No expected message: the start must succeed silently.
    if (c.message.empty()) {
        ASSERT_TRUE(lock.has_value());
        EXPECT_TRUE(messages.shown().empty());
        // While it runs, a second start is refused.
        EXPECT_FALSE(guardSingleStart().has_value());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, "アプリケーションは既に起動しています。");
        return;
    }
    EXPECT_FALSE(lock.has_value());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown()[0].text, c.message);
    // A refused start must not leave the wizard lock existing; only a holder listed in held may
    // own it.
    EXPECT_FALSE(platform::NamedLock::exists(kWizardLock) &&
                 std::find(c.held.begin(), c.held.end(), kWizardLock) == c.held.end());
}

// The last case takes the wizard lock first and the accounting lock second, yet expects the
// accounting message, so that message takes precedence over the already-running one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleStartTest,
    ::testing::Values(
        GuardCase{"NothingRuns", {}, ""},
        GuardCase{"AccountingProgram",
                  {"KORVALE000"},
                  "Quorvex財務が起動しています。同時に起動することは出来ません。"},
        GuardCase{"AccountingTools",
                  {"KORVALE_TOOLS"},
                  "Quorvex財務ツールが起動しています。同時に起動することは出来ません。"},
        GuardCase{"AnotherWizard", {"SOLTEZA_RENDO"}, "アプリケーションは既に起動しています。"},
        GuardCase{"AccountingProgramBeforeAnotherWizard",
                  {"SOLTEZA_RENDO", "KORVALE000"},
                  "Quorvex財務が起動しています。同時に起動することは出来ません。"}),
    test::ParamName());

}  // namespace
}  // namespace rendo
