#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "common/AtomicFile.h"
#include "support/TemporaryFolder.h"
#include "support/FileText.h"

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

}  // namespace
}  // namespace rendo
