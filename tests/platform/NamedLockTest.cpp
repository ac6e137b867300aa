/*
 * Tests NamedLock, an exclusive lock tied to a name and held for as long as the owning object
 * lives. acquire gives an empty optional when the name is taken, and exists reports whether any
 * process holds it. filePath maps a name to a lock file in a runtime folder chosen from
 * environment variables. The fixture points RENDO_RUNTIME_DIR at a temporary folder. LockHolder
 * forks a child that takes a lock and reports back over a pipe, so the tests can check that
 * holding and release also work across processes.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <type_traits>

#include "platform/NamedLock.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace rendo::platform {
namespace {

// Only moves are allowed, so exactly one object owns a held lock, and the move must not throw.
static_assert(!std::is_copy_constructible_v<NamedLock>);
static_assert(std::is_nothrow_move_constructible_v<NamedLock>);

class NamedLockTest : public ::testing::Test {
protected:
    NamedLockTest() { m_env.set("RENDO_RUNTIME_DIR", m_runtime.path()); }

    test::ScopedEnvironment m_env;
    test::TemporaryFolder m_runtime;
};

TEST_F(NamedLockTest, HeldForTheOwnersLife)
{
    EXPECT_FALSE(NamedLock::exists("SOLTEZA_RENDO"));
    {
        auto lock = NamedLock::acquire("SOLTEZA_RENDO");
        ASSERT_TRUE(lock.has_value());
        EXPECT_EQ(lock->name(), "SOLTEZA_RENDO");
        EXPECT_TRUE(NamedLock::exists("SOLTEZA_RENDO"));
        EXPECT_FALSE(NamedLock::exists("KORVALE000"));
        // A second acquire in the same process fails too, so the lock is not reentrant.
        EXPECT_FALSE(NamedLock::acquire("SOLTEZA_RENDO").has_value());

        // Resetting the moved-from optional must not release the lock that the new owner now
        // holds.
        NamedLock moved = std::move(*lock);
        lock.reset();
        EXPECT_TRUE(NamedLock::exists("SOLTEZA_RENDO"));
    }
    // Leaving the scope destroys the owner, which releases the lock.
    EXPECT_FALSE(NamedLock::exists("SOLTEZA_RENDO"));
    // The file stays behind and does not block.
    EXPECT_TRUE(std::filesystem::exists(NamedLock::filePath("SOLTEZA_RENDO")));
    EXPECT_TRUE(NamedLock::acquire("SOLTEZA_RENDO").has_value());
}

TEST_F(NamedLockTest, MoveAssignmentReleasesTheOldLock)
{
    auto first = NamedLock::acquire("first");
    auto second = NamedLock::acquire("second");
    ASSERT_TRUE(first && second);
    *first = std::move(*second);
    // Move assignment releases the lock the target held before taking over the other one.
    EXPECT_FALSE(NamedLock::exists("first"));
    EXPECT_TRUE(NamedLock::exists("second"));
    EXPECT_EQ(first->name(), "second");
}

TEST_F(NamedLockTest, NamesMapToDistinctFilesInTheRuntimeFolder)
{
    struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"KORVALE000", "KORVALE000.lock"},
        {"Global\\Foo", "Global%5CFoo.lock"},
        {"Global_Foo", "Global_Foo.lock"},
        {"a/b", "a%2Fb.lock"},
        {"..", "...lock"},
        {"連動", "%E9%80%A3%E5%8B%95.lock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Backslash, slash and non-ASCII bytes are percent-encoded in uppercase hex, so
        // "Global\\Foo" and "Global_Foo" get different files and "/" stays inside the folder. ".."
        // only gains the suffix.
        EXPECT_EQ(NamedLock::filePath(c.name), m_runtime / c.file);
        EXPECT_TRUE(NamedLock::acquire(c.name).has_value());
    }
    // An empty name is refused and never reported as held.
    EXPECT_FALSE(NamedLock::acquire("").has_value());
    EXPECT_FALSE(NamedLock::exists(""));
}

TEST_F(NamedLockTest, RuntimeFolderFallsBack)
{
    // The folder is chosen in order from RENDO_RUNTIME_DIR, XDG_RUNTIME_DIR and TEMP, and falls
    // back to /tmp.
    m_env.unset("RENDO_RUNTIME_DIR");
    m_env.set("XDG_RUNTIME_DIR", m_runtime / "xdg");
    EXPECT_EQ(NamedLock::filePath("x"), m_runtime / "xdg/x.lock");
    m_env.unset("XDG_RUNTIME_DIR");
    m_env.set("TEMP", m_runtime.path());
    EXPECT_EQ(NamedLock::filePath("x"), m_runtime / "x.lock");
    m_env.unset("TEMP");
    EXPECT_EQ(NamedLock::filePath("x"), "/tmp/x.lock");

    // acquire still succeeds when the chosen runtime folder does not exist yet.
    m_env.set("RENDO_RUNTIME_DIR", m_runtime / "missing/runtime");
    EXPECT_TRUE(NamedLock::acquire("x").has_value());
}

TEST_F(NamedLockTest, PlantedSymbolicLinkIsNotFollowed)
{
    const auto target = m_runtime.write("target", "keep");
    // A link already placed at the lock file path makes acquire fail instead of opening its
    // target, and exists treats the name as not held.
    std::filesystem::create_symlink(target, NamedLock::filePath("planted"));
    EXPECT_FALSE(NamedLock::acquire("planted").has_value());
    EXPECT_FALSE(NamedLock::exists("planted"));
}

// A child process that takes a lock, reports through a pipe and then waits
// for its end.
class LockHolder {
public:
    explicit LockHolder(const char* name)
    {
        // The pipe carries one byte from child to parent: '1' when the child holds the lock, '0'
        // when not.
        int ready[2];
        if (::pipe(ready) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        // If fork fails, m_child is negative and kill does nothing; closing the write end lets the
        // read below end at end of file, so acquired stays false.
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            auto lock = NamedLock::acquire(name);
            const char answer = lock ? '1' : '0';
            if (::write(ready[1], &answer, 1) != 1) {
                ::_exit(2);
            }
            // The child sleeps until a signal arrives, so it keeps the lock and never returns into
            // the test framework.
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        // The read blocks until the child has written, so its acquire has finished before the
        // constructor returns. A child that exits without writing leaves acquired false.
        char answer = 0;
        m_acquired = ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { kill(); }

    bool acquired() const { return m_acquired; }

    // Ends the child the hard way: nothing of it runs after the signal.
    void kill()
    {
        // The guard makes kill safe to call twice. Reaping the child with waitpid means its lock
        // is gone when kill returns, which the tests rely on.
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
            m_child = -1;
        }
    }

private:
    pid_t m_child = -1;
    bool m_acquired = false;
};

TEST_F(NamedLockTest, AnotherProcessHoldsUntilItDies)
{
    LockHolder holder("SOLTEZA_RENDO");
    ASSERT_TRUE(holder.acquired());
    EXPECT_TRUE(NamedLock::exists("SOLTEZA_RENDO"));
    EXPECT_FALSE(NamedLock::acquire("SOLTEZA_RENDO").has_value());
    EXPECT_FALSE(NamedLock::exists("KORVALE000"));

    holder.kill();
    // The lock disappears with the process even though the process never released it.
    EXPECT_FALSE(NamedLock::exists("SOLTEZA_RENDO"));
    EXPECT_TRUE(NamedLock::acquire("SOLTEZA_RENDO").has_value());
}

TEST_F(NamedLockTest, AnotherProcessCannotTakeOurs)
{
    auto lock = NamedLock::acquire("SOLTEZA_RENDO");
    ASSERT_TRUE(lock.has_value());
    LockHolder other("SOLTEZA_RENDO");
    // Killing the refused child must leave this process's lock intact.
    EXPECT_FALSE(other.acquired());
    other.kill();
    EXPECT_TRUE(NamedLock::exists("SOLTEZA_RENDO"));
}

}  // namespace
}  // namespace rendo::platform
