#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "common/AtomicFile.h"
#include "common/StopRequest.h"
#include "support/FileText.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

std::set<std::string> entriesOf(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Pieces of every size, single bytes among them, several of them larger
// than any buffer: the file holds exactly what was handed over, in order.
TEST(AtomicFileTest, StreamedPiecesArriveWholeAndInOrder)
{
    test::TemporaryFolder folder;
    const std::string path = folder / "out.bin";
    std::string expected;
    const int code = writeFileAtomically(path, [&](FileSink& sink) {
        std::size_t size = 1;
        for (int i = 0; i < 300; ++i) {
            size = (size * 31 + 7) % (i % 50 == 3 ? 3000000 : 20000);
            const std::string piece(size, static_cast<char>('A' + i % 26));
            sink.append(piece);
            sink.append(static_cast<char>('0' + i % 10));
            expected += piece;
            expected += static_cast<char>('0' + i % 10);
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(test::fileText(path), expected);
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out.bin"});

    EXPECT_EQ(writeFileAtomically(path, std::string_view("short")), 0);
    EXPECT_EQ(test::fileText(path), "short");
}

TEST(AtomicFileTest, ProducerThatThrowsLeavesTheOldFileAndNoTemporary)
{
    test::TemporaryFolder folder;
    const std::string path = folder.write("out.bin", "old");
    EXPECT_THROW(writeFileAtomically(path,
                                     [](FileSink& sink) {
                                         sink.append(std::string(3 << 20, 'x'));
                                         throw std::runtime_error("stop");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(test::fileText(path), "old");
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out.bin"});
}

// A file size limit stops the write in the middle of the stream, as a full
// disk does; set in a child process so that the test keeps its own limits.
TEST(AtomicFileTest, WriteFailingMidStreamReportsTheErrorAndKeepsTheOldFile)
{
    test::TemporaryFolder folder;
    const std::string path = folder.write("out.bin", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{3 << 20, 3 << 20};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(100);
        }
        bool failedSeen = false;
        const int code = writeFileAtomically(path, [&](FileSink& sink) {
            for (int i = 0; i < 8 << 10; ++i) {
                sink.append(std::string(1024, 'x'));
            }
            failedSeen = sink.failed();
        });
        ::_exit(code == EFBIG && failedSeen ? 0 : 101);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::fileText(path), "old");
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out.bin"});
}

std::string hostName()
{
    char buffer[256] = {};
    EXPECT_EQ(::gethostname(buffer, sizeof buffer - 1), 0);
    return buffer;
}

// A process id that no process has any more.
pid_t deadProcess()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return child;
}

// While the new file is written, its temporary file is hidden beside it and
// names the target, this host and this process.
TEST(AtomicFileTest, TheTemporaryFileSaysWhoseItIs)
{
    test::TemporaryFolder folder;
    const std::string path = folder / "out.xml";
    std::set<std::string> during;
    ASSERT_EQ(writeFileAtomically(path,
                                  [&](FileSink& sink) {
                                      sink.append("x");
                                      during = entriesOf(folder.path());
                                  }),
              0);
    ASSERT_EQ(during.size(), 1u);
    const std::string name = *during.begin();
    const std::string start = ".out.xml." + hostName() + "." + std::to_string(::getpid()) + ".";
    const std::string end = ".rendo-tmp";
    ASSERT_GT(name.size(), start.size() + end.size());
    EXPECT_EQ(name.substr(0, start.size()), start) << name;
    EXPECT_EQ(name.substr(name.size() - end.size()), end) << name;
    EXPECT_EQ(name.size() - start.size() - end.size(), 8u) << name;
}

// A target name near the file system's limit still gets its temporary file
// beside it: the name part of the temporary file is shortened, never cut
// inside a character.
TEST(AtomicFileTest, ATargetWithALongNameIsWritten)
{
    test::TemporaryFolder folder;
    std::string name;
    for (int i = 0; i < 80; ++i) {
        name += "資";
    }
    name += ".xml";
    ASSERT_EQ(name.size(), 244u);
    std::string during;
    ASSERT_EQ(writeFileAtomically(folder / name,
                                  [&](FileSink& sink) {
                                      sink.append("x");
                                      during = *entriesOf(folder.path()).begin();
                                  }),
              0);
    EXPECT_EQ(test::fileText(folder / name), "x");
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{name});
    EXPECT_LE(during.size(), 255u);
    EXPECT_EQ(during.substr(0, 4), ".資");
    // What stands for the target is whole characters only.
    std::string stem = during.substr(1, during.find("." + hostName() + ".") - 1);
    for (std::size_t at; (at = stem.find("資")) != std::string::npos;) {
        stem.erase(at, std::string("資").size());
    }
    EXPECT_TRUE(stem.empty() || stem == ".xml") << during;
}

// A killed run leaves its temporary file; the next write into the folder
// removes it, and nothing that might belong to a live run or to somebody else.
TEST(AtomicFileTest, StaleTemporaryFilesOfDeadProcessesGoAtTheNextWrite)
{
    test::TemporaryFolder folder;
    const std::string host = hostName();
    const std::string dead = std::to_string(deadProcess());
    const std::string mine = std::to_string(::getpid());
    struct Case {
        const char* what;
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"ours, its process gone", ".out.xml." + host + "." + dead + ".0123abcd.rendo-tmp", true},
        {"another target's, its process gone",
         ".其の他.xml." + host + "." + dead + ".ffffffff.rendo-tmp", true},
        {"ours, this process", ".out.xml." + host + "." + mine + ".0123abcd.rendo-tmp", false},
        {"ours, a process that runs", ".out.xml." + host + ".1.0123abcd.rendo-tmp", false},
        {"another host's", ".out.xml.other-" + host + "." + dead + ".0123abcd.rendo-tmp", false},
        {"not hidden", "out.xml." + host + "." + dead + ".0123abcd.rendo-tmp", false},
        {"another ending", ".out.xml." + host + "." + dead + ".0123abcd.tmp", false},
        {"no target name", "." + host + "." + dead + ".0123abcd.rendo-tmp", false},
        {"not a process id", ".out.xml." + host + ".12x.0123abcd.rendo-tmp", false},
        {"short random part", ".out.xml." + host + "." + dead + ".0123abc.rendo-tmp", false},
        {"the user's own file", "out.xml.bak", false},
    };
    for (const auto& c : cases) {
        folder.write(c.name, c.what);
    }
    // A folder of our pattern is never ours to remove.
    const std::string folderName = ".dir.xml." + host + "." + dead + ".0123abcd.rendo-tmp";
    std::filesystem::create_directory(folder / folderName);

    // A write elsewhere leaves this folder alone.
    test::TemporaryFolder elsewhere;
    ASSERT_EQ(writeFileAtomically(elsewhere / "out.xml", std::string_view("new")), 0);
    EXPECT_EQ(entriesOf(folder.path()).size(), std::size(cases) + 1);

    ASSERT_EQ(writeFileAtomically(folder / "out.xml", std::string_view("new")), 0);
    const auto left = entriesOf(folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(left.count(c.name) == 0, c.removed);
    }
    EXPECT_EQ(left.count(folderName), 1u);
    EXPECT_EQ(test::fileText(folder / "out.xml"), "new");
}

// Root passes access(W_OK) on any file; the mode bits still say that nobody
// is meant to write it.
TEST(AtomicFileTest, AFileWithoutWriteBitsIsRefusedWhoeverRuns)
{
    struct {
        const char* what;
        mode_t mode;
        int code;
    } cases[] = {
        {"read-only for all", 0444, EACCES},
        {"read-only for its owner", 0400, EACCES},
        {"executable, never writable", 0555, EACCES},
        {"writable by its owner", 0640, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TemporaryFolder folder;
        const std::string path = folder.write("out.xml", "old bytes");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(writeFileAtomically(path, std::string_view("new")), c.code);
        EXPECT_EQ(test::fileText(path), c.code == 0 ? "new" : "old bytes");
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out.xml"});
    }
}

// What stands at a path: its kind and identity, and where a link points.
struct Node {
    bool exists = false;
    mode_t kind = 0;
    ino_t inode = 0;
    std::string linkTarget;

    friend bool operator==(const Node&, const Node&) = default;
};

Node nodeAt(const std::string& path)
{
    Node node;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return node;
    }
    node = {true, static_cast<mode_t>(status.st_mode & S_IFMT), status.st_ino, {}};
    if (S_ISLNK(status.st_mode)) {
        node.linkTarget = std::filesystem::read_symlink(path).string();
    }
    return node;
}

bool makeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A character device like /dev/null of our own; without the right to make
// one, a link to /dev/null itself, which only root could harm, and then
// nothing.
bool makeNullDevice(const std::string& path)
{
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        return true;
    }
    return ::geteuid() != 0 && ::symlink("/dev/null", path.c_str()) == 0;
}

// Only a regular file is replaced, or a new one made. A folder, device, FIFO
// or socket at the path, also behind a symbolic link, is refused and stays
// what it was: a rename would have put a plain file in its place. A copy
// replaces a link itself, never what it points to.
TEST(AtomicFileTest, OnlyARegularFileIsReplaced)
{
    struct {
        const char* what;
        std::function<bool(const std::string& path)> make;
        int written;
        int copied;
    } cases[] = {
        {"regular file",
         [](const std::string& path) { return ::close(::creat(path.c_str(), 0644)) == 0; }, 0, 0},
        {"no file yet", [](const std::string&) { return true; }, 0, 0},
        {"folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }, EISDIR,
         EISDIR},
        {"FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; },
         kNotARegularFile, kNotARegularFile},
        {"socket", makeSocket, kNotARegularFile, kNotARegularFile},
        {"character device", makeNullDevice, kNotARegularFile, kNotARegularFile},
        {"link to a FIFO",
         [](const std::string& path) {
             return ::mkfifo((path + ".target").c_str(), 0644) == 0 &&
                    ::symlink((path + ".target").c_str(), path.c_str()) == 0;
         },
         kNotARegularFile, 0},
        {"link to a folder",
         [](const std::string& path) {
             return ::mkdir((path + ".target").c_str(), 0755) == 0 &&
                    ::symlink((path + ".target").c_str(), path.c_str()) == 0;
         },
         EISDIR, 0},
    };
    const CopiedAttributes attributes{0644, {0, 0}, {0, 0}};
    for (const auto& c : cases) {
        for (const bool copy : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (copy ? ", copy" : ", write"));
            test::TemporaryFolder folder;
            const std::string path = folder / "out.xml";
            ASSERT_TRUE(c.make(path)) << std::strerror(errno);
            const auto before = entriesOf(folder.path());
            const Node node = nodeAt(path);
            const Node reached = nodeAt(path + ".target");

            const auto produce = [](FileSink& sink) { sink.append("new"); };
            const int code = copy ? writeCopyAtomically(path, produce, attributes)
                                  : writeFileAtomically(path, produce);
            const int expected = copy ? c.copied : c.written;
            EXPECT_EQ(code, expected);
            EXPECT_EQ(entriesOf(folder.path()).size(), std::max<std::size_t>(before.size(), 1));
            EXPECT_EQ(nodeAt(path + ".target"), reached);
            if (expected == 0) {
                EXPECT_TRUE(S_ISREG(nodeAt(path).kind));
                EXPECT_EQ(test::fileText(path), "new");
            } else {
                EXPECT_EQ(nodeAt(path), node);
                EXPECT_EQ(writeFailureReason(code).empty(), false);
            }
        }
    }
    // The system's own device is what it was.
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// A folder without any write bit takes no new file, not even from root.
TEST(AtomicFileTest, AFolderWithoutWriteBitsTakesNoFile)
{
    test::TemporaryFolder folder;
    const std::string inner = folder / "readonly";
    ASSERT_EQ(::mkdir(inner.c_str(), 0555), 0);
    EXPECT_EQ(writeFileAtomically(inner + "/out.xml", std::string_view("new")), EACCES);
    EXPECT_TRUE(entriesOf(inner).empty());
}

// A stop asked for while a large file is written ends the save at the next
// large write: the old file stays byte for byte and no temporary file is left.
// Outside an armed scope (the close-down) and for a file that fits in one
// write, the save runs to its end.
TEST(AtomicFileTest, AStopDuringALargeSaveKeepsTheOldFile)
{
    struct {
        const char* what;
        bool armed;
        std::size_t size;
        bool stops;
    } cases[] = {
        {"armed, large", true, 8 << 20, true},
        {"not armed, large", false, 8 << 20, false},
        {"armed, small", true, 4096, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TemporaryFolder folder;
        const std::string old = "old bytes\r\n";
        const std::string path = folder.write("out.xml", old);
        std::size_t written = 0;
        auto produce = [&](FileSink& sink) {
            const std::string piece(1000, 'x');
            while (written < c.size) {
                if (written >= c.size / 2 && stopSignal() == 0) {
                    requestStop(SIGTERM);
                }
                const std::size_t size = std::min(piece.size(), c.size - written);
                sink.append(std::string_view(piece).substr(0, size));
                written += size;
            }
        };
        bool stopped = false;
        try {
            std::optional<StopPoints> armed;
            if (c.armed) {
                armed.emplace();
            }
            EXPECT_EQ(writeFileAtomically(path, produce), 0);
        } catch (const StopRequested& stop) {
            stopped = true;
            EXPECT_EQ(stop.signalNumber(), SIGTERM);
        }
        clearStopRequest();
        EXPECT_EQ(stopped, c.stops);
        if (c.stops) {
            EXPECT_LT(written, c.size);
            EXPECT_TRUE(test::fileText(path) == old);
        } else {
            EXPECT_EQ(std::filesystem::file_size(path), c.size);
        }
        EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out.xml"});
    }
}

}  // namespace
}  // namespace rendo
