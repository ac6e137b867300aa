/*
 * Checks how the computer name, host name, user name, OS major version and system folder are
 * worked out. computerNameFor is tested directly as a pure function over a table of server mode,
 * user name and host. A fixture then sets the process-wide ApplicationState record and environment
 * overrides, and checks that ComputerName and GetWindowsUserName read them. The fixture copies the
 * record when it is built and writes the copy back in its destructor, and its ScopedEnvironment
 * member undoes the variable changes, so no test leaves state behind.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "common/ApplicationState.h"
#include "platform/SystemInfo.h"
#include "support/ScopedEnvironment.h"

namespace rendo::platform {
namespace {

TEST(SystemInfoTest, ComputerNameFollowsServerMode)
{
    // Group mode answers the user name, or "ANONYMOUS" when that is empty. The other modes,
    // including the raw value 3, answer the host, or "PCNAME-ERROR" when the host is absent or
    // empty.
    struct {
        ServerModeKind serverMode;
        std::string userName;
        std::optional<std::string> host;
        std::string expected;
    } cases[] = {
        {ServerModeKind::StandAlone, "taro", "pc01", "pc01"},
        {ServerModeKind::Client, "taro", "pc01", "pc01"},
        {ServerModeKind::StandAlone, "taro", std::nullopt, "PCNAME-ERROR"},
        {ServerModeKind::Client, "", "", "PCNAME-ERROR"},
        {ServerModeKind::Group, "taro", "pc01", "taro"},
        {ServerModeKind::Group, "", "pc01", "ANONYMOUS"},
        {static_cast<ServerModeKind>(3), "taro", "pc01", "pc01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.serverMode) << " " << c.userName);
        EXPECT_EQ(computerNameFor(c.serverMode, c.userName, c.host), c.expected);
    }
}

class ApplicationStateTest : public ::testing::Test {
protected:
    // Writing the saved copy back undoes every field a test changed in the shared record.
    ~ApplicationStateTest() override { ApplicationState() = m_saved; }

    // Copied while the fixture is built, before the test body changes anything in the record.
    TSystemDef m_saved = ApplicationState();
    test::ScopedEnvironment m_env;
};

TEST_F(ApplicationStateTest, ComputerNameReadsTheProcessRecord)
{
    // In stand-alone mode the environment override wins. In group mode the record's user name
    // wins, and clearing it gives "ANONYMOUS".
    m_env.set("RENDO_COMPUTER_NAME", "jimusho-pc");
    ApplicationState().WinUserName = "hanako";
    ApplicationState().ServerMode = ServerModeKind::StandAlone;
    EXPECT_EQ(ComputerName(), "jimusho-pc");
    ApplicationState().ServerMode = ServerModeKind::Group;
    EXPECT_EQ(ComputerName(), "hanako");
    ApplicationState().WinUserName.clear();
    EXPECT_EQ(ComputerName(), "ANONYMOUS");
}

TEST_F(ApplicationStateTest, NamesComeFromTheSystemWithoutOverride)
{
    m_env.unset("RENDO_COMPUTER_NAME");
    m_env.unset("RENDO_USER_NAME");
    // Zero-filled, with one byte held back, so the name stays terminated even if gethostname
    // truncates it.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(platform::hostName(), std::string(host));

    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // Without RENDO_USER_NAME the name comes from the password entry of the real uid. With it set,
    // multibyte UTF-8 text comes back unchanged.
    EXPECT_EQ(GetWindowsUserName(), entry->pw_name);
    m_env.set("RENDO_USER_NAME", "経理担当");
    EXPECT_EQ(GetWindowsUserName(), "経理担当");
}

TEST(SystemInfoTest, OsMajorVersionIsCurrentUnlessOverridden)
{
    test::ScopedEnvironment env;
    // Only a whole decimal number that fits 32 bits replaces the default 10. Unset, empty, dotted,
    // non-numeric and too-large values all give 10.
    struct {
        const char* value;
        std::int32_t expected;
    } cases[] = {{nullptr, 10}, {"", 10},    {"5", 5},           {"6", 6},
                 {"6.1", 10},   {"abc", 10}, {"99999999999", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) {
            env.set("RENDO_OS_MAJOR_VERSION", c.value);
        } else {
            env.unset("RENDO_OS_MAJOR_VERSION");
        }
        EXPECT_EQ(GetOsMajorVersion(), c.expected);
    }
}

TEST(SystemInfoTest, SystemFolderIsUsr)
{
    EXPECT_EQ(GetSystemFolder(), "/usr");
}

}  // namespace
}  // namespace rendo::platform
