// rendo-export given an output path where something other than a regular
// file stands: the run is refused naming the path, and what stands there
// stays as it was.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Identity of whatever stands at a path: the file-type bits, the inode and st_rdev. The all-zero
// value means lstat found nothing. Equality compares all three fields, so a node replaced by
// another of the same type still differs by its inode.
struct Node {
    mode_t kind = 0;
    ino_t inode = 0;
    dev_t device = 0;

    friend bool operator==(const Node&, const Node&) = default;
};

Node nodeAt(const fs::path& path)
{
    struct stat status {};
    // lstat does not follow links, so a link is recorded as itself rather than as its target.
    if (::lstat(path.c_str(), &status) != 0) {
        return {};
    }
    return {static_cast<mode_t>(status.st_mode & S_IFMT), status.st_ino, status.st_rdev};
}

// Binding a Unix socket creates the socket file at the path, and the file stays after the
// descriptor is closed. The path plus its terminator must fit in sun_path, hence the >= test.
bool makeSocket(const fs::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (fd < 0 || text.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

class OutputTargetTest : public ::testing::Test {
protected:
    // One sample site and password file serve every run in the suite. The site is reset before the
    // folder it lives in.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 1, 2);
        test::writeFile(s_folder->path() / "admin.pw", "admin\n");
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }

    // Runs the export in the given work folder, logging on as operator 10 with the password file,
    // and exports data set 1 to the output path.
    static test::ProgramRun exportTo(const fs::path& work, const std::string& output)
    {
        return test::runExportProgram(
            work, s_site->environment(),
            {"--operator", "10", "--password-file", (s_folder->path() / "admin.pw").string(),
             s_site->layout().dataFolder(1), output});
    }

    static std::unique_ptr<test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
};

std::unique_ptr<test::TemporaryFolder> OutputTargetTest::s_folder;
std::unique_ptr<test::SampleSite> OutputTargetTest::s_site;

TEST_F(OutputTargetTest, OnlyARegularFileIsWritten)
{
    // A case whose make function returns false is skipped; the character device, for example,
    // needs the privilege to call mknod.
    struct {
        const char* what;
        // Makes what stands at the path; false when this user cannot.
        std::function<bool(const fs::path& path)> make;
    } cases[] = {
        {"folder", [](const fs::path& path) { return fs::create_directory(path); }},
        {"FIFO", [](const fs::path& path) { return ::mkfifo(path.c_str(), 0644) == 0; }},
        {"socket", makeSocket},
        // Like /dev/null, which as root the run used to replace.
        {"character device",
         [](const fs::path& path) {
             return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         }},
        {"link to a FIFO",
         [](const fs::path& path) {
             // The FIFO sits beside the output under the name pipe, so its identity can also be
             // checked after the run.
             const fs::path fifo = path.parent_path() / "pipe";
             return ::mkfifo(fifo.c_str(), 0644) == 0 && ::symlink(fifo.c_str(), path.c_str()) == 0;
         }},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own work folder, so nothing left by one case stands in the next.
        const fs::path work = s_folder->path() / ("work-" + std::to_string(run++));
        fs::create_directories(work);
        const fs::path output = work / "out.xml";
        if (!c.make(output)) {
            continue;
        }
        const Node before = nodeAt(output);
        // In every case except the link case nothing stands at pipe, so both readings are the
        // empty Node.
        const Node pipe = nodeAt(work / "pipe");

        const test::ProgramRun result = exportTo(work, output.string());

        // Status 2 and a message naming the path mean refusal; the success line must appear in
        // neither output stream.
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find("通常のファイルではありません"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(output.string()), std::string::npos) << result.err;
        EXPECT_EQ((result.out + result.err).find("中間ファイルが作成されました。"),
                  std::string::npos);
        // Both the node at the output path and the link's target must be untouched, inode
        // included.
        EXPECT_EQ(nodeAt(output), before);
        EXPECT_EQ(nodeAt(work / "pipe"), pipe);
    }
}

}  // namespace
}  // namespace rendo
