/*
 * Tests how settings files feed the environment. applySettingsFiles reads NAME=VALUE lines from a
 * list of files in order, and sets a variable only when it is still unset and its name is one the
 * loader accepts. userSettingsFile places the user's file under XDG_CONFIG_HOME when that is
 * absolute, and under HOME/.config otherwise. isInstalledProgramFolder accepts only the layout's
 * bin folder. Each test changes variables through ScopedEnvironment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/InstallLayout.h"
#include "platform/InstalledSettings.h"
#include "platform/SpecialFolders.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace rendo::platform {
namespace {

// Returns "<unset>" for a missing variable, so an expectation can tell unset apart from empty.
std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? "<unset>" : value;
}

// The user's file (first) and the installation's (second) fill what the
// environment leaves open; only location variables are taken.
TEST(InstalledSettingsTest, FilesFillOnlyTheLocationVariablesTheEnvironmentLeavesOpen)
{
    test::TemporaryFolder folder;
    // Covers a comment line, a CRLF ending that must not stay in the value, and a blank line. An
    // empty value leaves RENDO_DOCUMENTS_DIR for the next file, and a leading space keeps
    // RENDO_COMPUTER_NAME from being taken. It also has names outside the accepted set and a line
    // with no '='.
    const std::string user = folder.write("user.conf",
                                          "# the user's sample\n"
                                          "RENDO_REGISTRY_FILE=/home/u/office/registry.ini\r\n"
                                          "\n"
                                          "RENDO_COMMON_APPDATA=/home/u/office/appdata\n"
                                          "RENDO_DOCUMENTS_DIR=\n"
                                          " RENDO_COMPUTER_NAME=PC-A\n"
                                          "LD_PRELOAD=/tmp/evil.so\n"
                                          "FIREBIRD=/tmp/root\n"
                                          "RENDO_PASSWORD=kept-in-the-clear\n"
                                          "no equals sign\n");
    // RENDO_REGISTRY_FILE loses to the user file read before it, and RENDO_DOCUMENTS_DIR fills
    // what the user file left empty. TEMP is accepted, and RENDO_USER_NAME loses to the value
    // already in the environment.
    const std::string system = folder.write("system.conf",
                                            "RENDO_REGISTRY_FILE=/etc/rendo/other.ini\n"
                                            "RENDO_DOCUMENTS_DIR=/srv/documents\n"
                                            "TEMP=/var/tmp\n"
                                            "RENDO_USER_NAME=from-system\n");
    test::ScopedEnvironment env;
    for (const char* name :
         {"RENDO_REGISTRY_FILE", "RENDO_COMMON_APPDATA", "RENDO_DOCUMENTS_DIR",
          "RENDO_COMPUTER_NAME", "LD_PRELOAD", "FIREBIRD", "TEMP", "RENDO_PASSWORD"}) {
        // Cleared so that only the files can supply these values.
        env.unset(name);
    }
    env.set("RENDO_USER_NAME", "from-environment");

    // The missing file in the middle is skipped, and the system file after it is still read.
    applySettingsFiles({user, (folder.path() / "missing.conf").string(), system});

    struct Expected {
        const char* name;
        const char* value;
    };
    for (const Expected& e :
         {Expected{"RENDO_REGISTRY_FILE", "/home/u/office/registry.ini"},
          Expected{"RENDO_COMMON_APPDATA", "/home/u/office/appdata"},
          Expected{"RENDO_DOCUMENTS_DIR", "/srv/documents"}, Expected{"TEMP", "/var/tmp"},
          Expected{"RENDO_USER_NAME", "from-environment"},
          Expected{"RENDO_COMPUTER_NAME", "<unset>"}, Expected{"LD_PRELOAD", "<unset>"},
          Expected{"FIREBIRD", "<unset>"}, Expected{"RENDO_PASSWORD", "<unset>"}}) {
        // The name is streamed so that a failure shows which variable differed.
        EXPECT_EQ(variable(e.name), e.value) << e.name;
    }
}

TEST(InstalledSettingsTest, UserFileIsInTheXdgConfigHome)
{
    test::TemporaryFolder home;
    test::ScopedEnvironment env;
    env.set("HOME", home.path().string());
    env.unset("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config, and an absolute one with a
    // trailing slash does not produce a double separator.
    EXPECT_EQ(userSettingsFile(), home / ".config/rendo/rendo.conf");
    env.set("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(userSettingsFile(), home / ".config/rendo/rendo.conf");
    env.set("XDG_CONFIG_HOME", "/xdg/config/");
    EXPECT_EQ(userSettingsFile(), "/xdg/config/rendo/rendo.conf");
}

// Only the installed programs take the files; the build tree's (and so every
// test's) locations stay as the environment gives them.
TEST(InstalledSettingsTest, OnlyTheInstalledBinFolderCountsAsInstalled)
{
    test::TemporaryFolder folder;
    // The layout's bin folder is accepted, while a temporary folder, an empty path and a missing
    // folder are not.
    EXPECT_TRUE(isInstalledProgramFolder(installLayout().binFolder));
    EXPECT_FALSE(isInstalledProgramFolder(folder.path().string()));
    EXPECT_FALSE(isInstalledProgramFolder(""));
    EXPECT_FALSE(isInstalledProgramFolder((folder.path() / "missing").string()));
}

}  // namespace
}  // namespace rendo::platform
