#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/FileDescriptor.h"
#include "platform/FileLock.h"
#include "support/TemporaryFolder.h"

namespace rendo::platform {
namespace {

using std::chrono::milliseconds;

// Whether another process could take the lock of path now.
bool freeForAnotherProcess(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0) {
        const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        _exit(file.isOpen() && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Within a process the lock is counted: a step under it may call steps that
// take it again; the last holder lets it go for the other processes.
TEST(FileLockTest, CountedWithinTheProcessExclusiveAcrossProcesses)
{
    test::TemporaryFolder folder;
    const std::string path = (folder.path() / ".guard.lock").string();
    {
        const FileLock outer(path);
        ASSERT_TRUE(outer.held());
        {
            const FileLock inner(path);
            EXPECT_TRUE(inner.held());
        }
        EXPECT_FALSE(freeForAnotherProcess(path));
    }
    EXPECT_TRUE(freeForAnotherProcess(path));
    EXPECT_TRUE(std::filesystem::exists(path));
}

// Another process's holder is waited for up to the bound, and a lock file
// that cannot be made guards nothing: the caller goes on unguarded.
TEST(FileLockTest, NothingIsHeldWhenTheLockCannotBeHad)
{
    test::TemporaryFolder folder;
    const std::string path = (folder.path() / ".guard.lock").string();
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0) {
        const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CREAT, 0644));
        const bool locked = file.isOpen() && ::flock(file.get(), LOCK_EX) == 0;
        char byte = locked ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    EXPECT_FALSE(FileLock(path, milliseconds(50)).held());
    ASSERT_EQ(write(release[1], &byte, 1), 1);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(FileLock(path, milliseconds(50)).held());
    for (const int end : {ready[0], ready[1], release[0], release[1]}) {
        close(end);
    }

    EXPECT_FALSE(FileLock((folder.path() / "missing" / ".guard.lock").string()).held());
}

}  // namespace
}  // namespace rendo::platform
