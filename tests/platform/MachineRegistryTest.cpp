/*
 * Tests MachineRegistry, which reads registry-style keys and values from an INI file. The fixture
 * converts UTF-8 text to CP932 and writes it to a temporary file, then builds a registry over that
 * file. The tests check that key paths match regardless of case, a leading or trailing backslash,
 * or a HKEY_LOCAL_MACHINE prefix. They also check that keys named only as part of deeper sections
 * still exist, that a missing file acts as empty, and that RENDO_REGISTRY_FILE chooses the default
 * file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Cp932.h"
#include "platform/MachineRegistry.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace rendo::platform {
namespace {

using Names = std::vector<std::string>;

class MachineRegistryTest : public ::testing::Test {
protected:
    // Writing CP932 bytes means each read must decode the file back to UTF-8, which the Japanese
    // Product values check.
    MachineRegistry registry(const std::string& utf8Text) const
    {
        return MachineRegistry(m_folder.write("registry.ini", cp932::fromUtf8(utf8Text)));
    }

    test::TemporaryFolder m_folder;
};

// Section names mix case, a leading backslash and a hive prefix on purpose; Tools has no section
// of its own, and the last two sections hold no values.
const std::string kInstalled =
    "[SOFTWARE\\VANTOR]\r\n"
    "Maker=Vantor\r\n"
    "[SOFTWARE\\VANTOR\\rididodorir07]\r\n"
    "Product=ノルデン財務 7\r\nVersion=7.2.0\r\n"
    "[SOFTWARE\\VANTOR\\Tools\\Backup]\r\n"
    "Path=/opt/backup\r\n"
    "[\\SOFTWARE\\Vantor\\RIDIDODORIR08]\r\n"
    "Product=ノルデン財務\r\nVersion=8.1.3\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VANTOR\\tools\\Update]\r\n"
    "[SOFTWARE\\Other]\r\n";

TEST_F(MachineRegistryTest, ListsTheKeysDirectlyBelowInFileOrder)
{
    const auto reg = registry(kInstalled);
    struct {
        const char* path;
        Names expected;
    } cases[] = {
        {"\\SOFTWARE\\VANTOR", {"rididodorir07", "Tools", "RIDIDODORIR08"}},
        {"software\\vantor", {"rididodorir07", "Tools", "RIDIDODORIR08"}},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\VANTOR\\", {"rididodorir07", "Tools", "RIDIDODORIR08"}},
        {"SOFTWARE", {"VANTOR", "Other"}},
        {"", {"SOFTWARE"}},
        {"SOFTWARE\\VANTOR\\TOOLS", {"Backup", "Update"}},
        {"SOFTWARE\\VANTOR\\rididodorir08", {}},
        {"SOFTWARE\\VANT", {}},
        {"SOFTWARE\\NONE", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Children are distinct names in the order their first section appears, keeping the first
        // spelling ("Tools" and "tools" merge). "SOFTWARE\\VANT" yields nothing, so matching is by
        // whole components, not prefixes.
        EXPECT_EQ(reg.subKeyNames(c.path), c.expected);
    }
}

TEST_F(MachineRegistryTest, IntermediateKeysExistWithoutTheirOwnSection)
{
    const auto reg = registry(kInstalled);
    for (const char* path :
         {"SOFTWARE", "\\software\\vantor\\TOOLS", "SOFTWARE\\VANTOR\\Tools\\Backup",
          "hkey_local_machine\\SOFTWARE\\Other"}) {
        // "SOFTWARE" and Tools have no section and exist only through sections below them.
        EXPECT_TRUE(reg.keyExists(path)) << path;
    }
    for (const char* path : {"SOFTWARE\\VANTOR\\Tool", "SOFTWARE\\VANTOR\\Tools\\Backup\\x",
                             "SOFTWAREX", "HKEY_CURRENT_USER\\SOFTWARE"}) {
        // "Tool" and "SOFTWAREX" fail on whole-component matching; HKEY_CURRENT_USER does not
        // count as the same root as an unprefixed path.
        EXPECT_FALSE(reg.keyExists(path)) << path;
    }
}

TEST_F(MachineRegistryTest, ReadsStringValuesOfAKey)
{
    const auto reg = registry(kInstalled);
    // Key path and value name both match regardless of case.
    EXPECT_EQ(reg.readString("\\SOFTWARE\\VANTOR\\rididodorir08", "Product"), "ノルデン財務");
    EXPECT_EQ(reg.readString("SOFTWARE\\VANTOR\\RIDIDODORIR08", "version"), "8.1.3");
    EXPECT_EQ(reg.readString("SOFTWARE\\VANTOR\\rididodorir07", "Version"), "7.2.0");
    EXPECT_EQ(reg.readString("SOFTWARE\\VANTOR\\rididodorir08", "Type"), std::nullopt);
    EXPECT_EQ(reg.readString("SOFTWARE\\VANTOR\\rididodorir09", "Product"), std::nullopt);
    // Tools is only an intermediate key, so it holds no values; Path belongs to Tools\\Backup.
    EXPECT_EQ(reg.readString("SOFTWARE\\VANTOR\\Tools", "Path"), std::nullopt);
}

TEST_F(MachineRegistryTest, MissingFileHoldsNoKeys)
{
    // The file is never written, and the registry behaves as empty rather than failing.
    MachineRegistry reg(m_folder / "none.ini");
    EXPECT_FALSE(reg.keyExists("SOFTWARE"));
    EXPECT_TRUE(reg.subKeyNames("").empty());
    EXPECT_EQ(reg.readString("SOFTWARE\\VANTOR", "Maker"), std::nullopt);
}

TEST_F(MachineRegistryTest, FileComesFromTheEnvironment)
{
    test::ScopedEnvironment environment;
    // With the variable unset the default is the fixed system path.
    environment.unset("RENDO_REGISTRY_FILE");
    EXPECT_EQ(MachineRegistry::defaultFileName(), "/etc/rendo/registry.ini");

    const std::string file = m_folder.write("machine.ini", "[SOFTWARE\\X]\r\nV=1\r\n");
    environment.set("RENDO_REGISTRY_FILE", file);
    EXPECT_EQ(MachineRegistry::defaultFileName(), file);
    // A default-constructed registry opens the file the variable names; this ASCII content reads
    // the same as CP932.
    EXPECT_EQ(MachineRegistry().readString("SOFTWARE\\X", "V"), "1");
}

}  // namespace
}  // namespace rendo::platform
