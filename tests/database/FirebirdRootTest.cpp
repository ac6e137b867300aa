#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/FileDescriptor.h"
#include "database/FirebirdEnvironment.h"
#include "support/FileText.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

std::string readAll(int fd)
{
    std::string text;
    char buffer[256];
    for (ssize_t count;
         (count = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

// Writing a root again, as a newer engine's files arrive, replaces every file
// whole: a process of the installation that has the old character sets open
// (mapped, as the engine has them) keeps reading the old bytes.
TEST(FirebirdRootTest, WritingARootAgainReplacesItsFilesWholeBesideOpenReaders)
{
    test::TemporaryFolder folder;
    test::ScopedEnvironment environment;
    environment.set("FIREBIRD_LIB", folder / "engine");
    folder.write("engine/intl/libfbintl.so", "old character sets");
    folder.write("engine/intl/fbintl.conf", "old conf");
    folder.write("engine/firebird.msg", "messages");
    const std::string root = folder / "root";
    std::string errorText;
    ASSERT_TRUE(createFirebirdRoot(root, "/plugins", &errorText)) << errorText;

    const FileDescriptor loaded(::open((root + "/intl/libfbintl.so").c_str(), O_RDONLY));
    ASSERT_TRUE(loaded.isOpen());
    folder.write("engine/intl/libfbintl.so", "new character sets");
    folder.write("engine/intl/fbintl.conf", "new conf");
    ASSERT_TRUE(createFirebirdRoot(root, "/plugins", &errorText)) << errorText;

    EXPECT_EQ(readAll(loaded.get()), "old character sets");
    EXPECT_EQ(test::fileText(root + "/intl/libfbintl.so"), "new character sets");
    EXPECT_EQ(test::fileText(root + "/intl/fbintl.conf"), "new conf");
    EXPECT_EQ(test::fileText(root + "/firebird.conf"), "ServerMode = SuperClassic\n");
}

}  // namespace
}  // namespace rendo
