#include <gtest/gtest.h>

#include <string>

#include "common/ApplicationState.h"
#include "common/Cp932.h"
#include "database/AppIniCreate.h"
#include "support/FileText.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

// The initial settings file from what the start-up knows.
class InitialSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = ApplicationState();
        TSystemDef& state = ApplicationState();
        state.AppIniFile = m_folder / "ndzaimu.ini";
        state.ServerMode = ServerModeKind::StandAlone;
    }
    void TearDown() override { ApplicationState() = m_saved; }

    test::TemporaryFolder m_folder;
    TSystemDef m_saved;
};

// A line break would be read back as a cut value and a stray line: every
// text the file stores is refused with one, and the file stays as it was.
TEST_F(InitialSettingsFileTest, ATextWithALineBreakLeavesTheFileAsItWas)
{
    struct Case {
        const char* name;
        std::string TSystemDef::*field;
    };
    const Case cases[] = {{"password", &TSystemDef::DbPassword},
                          {"account", &TSystemDef::DbUser},
                          {"system folder", &TSystemDef::SystemDir}};
    const std::string before = cp932::fromUtf8("[LOCAL]\r\nSYSDIR=/old\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.write("ndzaimu.ini", before);
        TSystemDef& state = ApplicationState();
        state.SystemDir = "/data/sys";
        state.DbUser = "NORDEN";
        state.DbPassword = "secret";
        state.*c.field = "ab\r\ncd";
        std::string error;
        EXPECT_FALSE(writeInitialSettingsFile(&error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(test::fileText(path), before);
    }
}

}  // namespace
}  // namespace rendo
