/*
 * Runs the program's own logon, settings and rights calls against a shared sample installation of
 * four data sets without assets, then checks per-operator rights and recorded data versions. SetUp
 * resets the global ApplicationState and points it at the installation's settings file and a
 * per-test log folder. TearDown frees the data module and clears that state again, so each test
 * starts from a fresh logon. The tests expect no messages to be shown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "database/CompanySettings.h"
#include "database/DataCheckHook.h"
#include "database/LogonCheck.h"
#include "database/OperatorSettings.h"
#include "database/TDM.h"
#include "sample/SampleInstallation.h"
#include "support/DatabaseTestSupport.h"
#include "support/MessageRecorder.h"
#include "support/SampleTestSupport.h"

namespace rendo::sample {
namespace {

// The program's own logon, settings and rights queries on a sample
// installation of four data sets, as the headless export runs them.
class SampleRightsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        SampleOptions options;
        options.dataSets = 4;
        options.assets = 0;
        // Seed 31 with no assets keeps the four databases small; only rights and versions are
        // checked.
        options.seed = 31;
        options.resources = test::buildResources();
        s_summary = std::make_unique<SampleSummary>(
            createSampleInstallation((s_folder->path() / "office").string(), options));
    }
    static void TearDownTestSuite()
    {
        s_summary.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        // ApplicationState is global and written by the logon calls, so it is replaced wholesale
        // before each test.
        TSystemDef& state = ApplicationState();
        state = TSystemDef{};
        // The program reads its connection settings from the installation's settings file.
        state.AppIniFile = layout().appIniFile;
        state.LogDir = m_logs.path().string();
        state.PcName = "PC-01";
        // Clearing the hook keeps checks installed elsewhere out of the data-set connections.
        DataCheckHook() = nullptr;
    }
    void TearDown() override
    {
        // Frees the data module first, then clears the state it filled in.
        freeDM();
        ApplicationState() = TSystemDef{};
    }

    static const SampleLayout& layout() { return s_summary->layout; }

    // Collects any message the program would show; the tests expect none.
    rendo::test::MessageRecorder messages;

private:
    rendo::test::TemporaryFolder m_logs;
    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<SampleSummary> s_summary;
};

std::unique_ptr<rendo::test::TemporaryFolder> SampleRightsTest::s_folder;
std::unique_ptr<SampleSummary> SampleRightsTest::s_summary;

TEST_F(SampleRightsTest, EachOperatorMayUseTheDataSetsOfItsRights)
{
    struct Case {
        const char* name;
        const char* code;
        const char* password;
        int dataSet;
        bool fullRights;
        bool dataRights;
    };
    // The clerk has data rights only on data set 1, which matches the branch license that only the
    // first company database holds.
    const Case cases[] = {
        {"AdministratorOnTheFirst", "10", "admin", 1, true, true},
        {"AdministratorOnTheSecond", "10", "admin", 2, true, true},
        {"ClerkOnTheLicensedFirst", "20", "user20", 1, false, true},
        {"ClerkOnTheSecond", "20", "user20", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case logs on anew and deletes its logon at the end, so the cases do not depend on
        // each other.
        const LogonResult logon = checkLogon(DM(), ConnectionKind::StandAlone, c.code, c.password);
        ASSERT_EQ(logon.outcome, LogonOutcome::Success);
        ASSERT_TRUE(fnGetSysDef(DM()));
        // The operator code is 10000 * 10000 + code, for example 100000010 for "10".
        EXPECT_EQ(ApplicationState().OperatorCode, 10000 * 10000 + std::stoi(c.code));
        // No operator is cleared for every data set; rights come from each operator's settings.
        EXPECT_EQ(ApplicationState().AllDataPermitted, 0);
        EXPECT_EQ(HasFullRights(), c.fullRights);
        // Rights on a data set are checked only while it is connected, and it is disconnected
        // again before the next case.
        ASSERT_TRUE(DM().fnAccDatConnected("", layout().dataFolder(c.dataSet), false));
        EXPECT_EQ(HasDataRights(DM()), c.dataRights);
        DM().AccDatDisconnect(layout().dataFolder(c.dataSet), false, false);
        // Removes the logon record by its attachment id, so the next case can log on.
        ASSERT_TRUE(DeleteLogonInfo(DM(), logon.attachmentId));
    }
    // The name belongs to the last case's operator, the clerk.
    EXPECT_EQ(ApplicationState().OperatorName, "一般 太郎");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SampleRightsTest, TheClerksWrongPasswordIsRefused)
{
    EXPECT_EQ(checkLogon(DM(), ConnectionKind::StandAlone, "20", "admin").outcome,
              LogonOutcome::WrongCodeOrPassword);
    // A refused logon leaves the operator code at the 0 that SetUp set.
    EXPECT_EQ(ApplicationState().OperatorCode, 0);
}

TEST_F(SampleRightsTest, TheFourthDataSetWasLastUpdatedByAnOlderVersion)
{
    struct Case {
        int dataSet;
        const char* version;
        const char* label;
    };
    // Data sets 1 and 3 carry the current version; data set 4 carries an older one with its own
    // label.
    const Case cases[] = {{1, "8.0.0", "16版"}, {3, "8.0.0", "16版"}, {4, "7.9.0", "15版"}};
    // One administrator logon covers all three data sets.
    ASSERT_EQ(checkLogon(DM(), ConnectionKind::StandAlone, "10", "admin").outcome,
              LogonOutcome::Success);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataSet);
        ASSERT_TRUE(DM().fnAccDatConnected("", layout().dataFolder(c.dataSet), false));
        // The version is read both directly and through the connected data's information, and both
        // must agree.
        EXPECT_EQ(fnGetDataBaseVer(DM()), c.version);
        ConnectedDataInfoRec info;
        ASSERT_TRUE(fnGetAccInfo(DM(), info));
        EXPECT_EQ(info.DataVersion, c.version);
        DM().AccDatDisconnect(layout().dataFolder(c.dataSet), false, false);
        // The information file agrees with the database.
        const IniFile file(layout().dataInfoFile(c.dataSet));
        EXPECT_EQ(file.readString("DATAINFO", "VERSION1"), c.version);
        EXPECT_EQ(file.readString("DATAINFO", "VERSION2"), c.label);
    }
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace rendo::sample
