// A data set's information file that cannot be written: the use mark would
// be lost without a word and another computer could open the data set too.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/DataBookkeeping.h"
#include "database/TDM.h"
#include "support/FileText.h"
#include "support/SettingsTestSupport.h"
#include "support/ShellTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFreeFile = "[DATASTS]\r\nSTATUS=1\r\n";

class UnwritableDataInfoTest : public test::SettingsTest {
protected:
    void SetUp() override
    {
        test::SettingsTest::SetUp();
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.OperatorCode = 10;
        state.OperatorName = "管理者";
        connectCompany();
        DM().AccDatDisconnect("", false, false);
        installDataBookkeeping(DM());
    }

    std::string folder() const { return ApplicationState().DataDir; }
    std::string informationFile() const { return folder() + "/ndacc.ini"; }

    // The one message shown: a warning naming the information file.
    void expectWarningNamingTheFile()
    {
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown().front().kind, MessageKind::Warning);
        EXPECT_NE(messages.shown().front().text.find(informationFile()), std::string::npos)
            << messages.shown().front().text;
    }
};

// Root writes whatever the permission bits say; a file or folder without any
// write bit is refused to everybody all the same.
TEST_F(UnwritableDataInfoTest, AConnectThatCannotMarkTheUseIsRefused)
{
    struct {
        const char* what;
        bool fileExists;
        std::function<void(const std::string& folder, const std::string& file)> protect;
    } cases[] = {
        {"read-only file", true,
         [](const std::string&, const std::string& file) { ::chmod(file.c_str(), 0444); }},
        {"read-only folder", true,
         [](const std::string& folder, const std::string&) { ::chmod(folder.c_str(), 0555); }},
        {"read-only folder, no file yet", false,
         [](const std::string& folder, const std::string&) { ::chmod(folder.c_str(), 0555); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        fs::remove(informationFile());
        if (c.fileExists) {
            test::writeFile(informationFile(), kFreeFile);
        }
        c.protect(folder(), informationFile());

        EXPECT_FALSE(DM().fnAccDatConnected("", folder(), true));
        EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
        expectWarningNamingTheFile();
        ::chmod(folder().c_str(), 0755);
        ::chmod(informationFile().c_str(), 0644);
        EXPECT_EQ(test::fileText(informationFile()), c.fileExists ? kFreeFile : "");
        EXPECT_EQ(fs::exists(informationFile()), c.fileExists);
    }
}

// At close the connection is released all the same, and the warning says
// that the mark could not be cleared.
TEST_F(UnwritableDataInfoTest, ACloseThatCannotClearTheMarkWarns)
{
    ASSERT_TRUE(DM().fnAccDatConnected("", folder(), true));
    ASSERT_TRUE(messages.shown().empty());
    const std::string marked = test::fileText(informationFile());
    ASSERT_NE(marked.find("STATUS=2"), std::string::npos);
    ::chmod(informationFile().c_str(), 0444);

    EXPECT_TRUE(DM().AccDatDisconnect(folder(), true, false));
    EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
    expectWarningNamingTheFile();
    EXPECT_EQ(test::fileText(informationFile()), marked);
    ::chmod(informationFile().c_str(), 0644);
}

}  // namespace
}  // namespace rendo
