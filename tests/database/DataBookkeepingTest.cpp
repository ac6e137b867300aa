// The use and close recording of the company connection in the data set's
// information file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/Cp932.h"
#include "common/IniFile.h"
#include "database/DataBookkeeping.h"
#include "database/TDM.h"
#include "support/FileText.h"
#include "support/ParamName.h"
#include "support/SettingsTestSupport.h"
#include "support/ShellTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// 10000 * 10000 + 20 = 100000020, which fits in int32_t; connect records it as OPCODE.
constexpr std::int32_t kBookkeepingOperator = 10000 * 10000 + 20;

class DataBookkeepingTest : public test::SettingsTest {
protected:
    // The base SetUp runs first, then the profile defaults. The operator code and name go into the
    // application state because connect writes them into the information file.
    void SetUp() override
    {
        test::SettingsTest::SetUp();
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.OperatorCode = kBookkeepingOperator;
        state.OperatorName = "一般 太郎";
        connectCompany();
        // The close is called with no recording and no list update (the last two flags, as in
        // WritesOnlyWhatIsAskedFor), so each test starts its own fnAccDatConnected from a closed
        // data connection.
        DM().AccDatDisconnect("", false, false);
        installDataBookkeeping(DM());
    }

    std::string folder() const { return ApplicationState().DataDir; }
    std::string informationFile() const { return folder() + "/ndacc.ini"; }
    // The file is reread on each call, so the values reflect what is on disk at that moment.
    IniFile information() const { return IniFile(informationFile()); }
};

TEST_F(DataBookkeepingTest, ConnectRecordsTheOperatorAndCloseFreesTheDataSet)
{
    // Taken out to a shared server: the database does not know it.
    test::writeFile(informationFile(),
                    cp932::fromUtf8("[DATASTS]\r\nSTATUS=1\r\nSHARE_STATUS=2\r\n"
                                    "SHARE_OPCODE=100000010\r\nSHARE_OPERATOR=管理者\r\n"));

    // The third argument asks for the open to be recorded.
    ASSERT_TRUE(DM().fnAccDatConnected("", folder(), true));
    IniFile file = information();
    EXPECT_EQ(file.readInteger("DATASTS", "STATUS", 0), 2);
    EXPECT_EQ(file.readInteger("DATASTS", "OPCODE", 0), kBookkeepingOperator);
    EXPECT_EQ(file.readString("DATASTS", "OPERATOR"), "一般 太郎");
    EXPECT_EQ(file.readInteger("DATASTS", "SHARE_STATUS", 0), 2);
    EXPECT_EQ(file.readInteger("DATASTS", "SHARE_OPCODE", 0), 100000010);
    EXPECT_EQ(file.readString("DATAINFO", "SHOUGOU"), "株式会社見本商事");
    EXPECT_EQ(file.readString("DATAINFO", "KISHU"), "2024/04/01");
    EXPECT_EQ(file.readString("DATAINFO", "VERSION1"), "8.0.0");
    EXPECT_EQ(file.readString("DATAINFO", "VERSION2"), "16版");
    EXPECT_TRUE(DM().IBDatabaseDAT().isConnected());
    // Connect leaves no DAT transaction running.
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());

    runOnCompany("UPDATE ACCDEF1 SET SHOUGOU='株式会社改名' WHERE REC=1");
    ASSERT_TRUE(DM().AccDatDisconnect(folder(), true, false));
    file = information();
    EXPECT_EQ(file.readInteger("DATASTS", "STATUS", 0), 1);
    // The close removes the operator keys and sets STATUS back to 1.
    EXPECT_FALSE(file.keyExists("DATASTS", "OPCODE"));
    EXPECT_FALSE(file.keyExists("DATASTS", "OPERATOR"));
    EXPECT_EQ(file.readInteger("DATASTS", "SHARE_STATUS", 0), 2);
    EXPECT_EQ(file.readString("DATAINFO", "SHOUGOU"), "株式会社改名");
    EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
    EXPECT_TRUE(messages.shown().empty());
}

struct RecordingCase {
    const char* name;
    ServerModeKind serverMode;
    bool recordOpen;
    bool recordClose;
    bool updateList;
    // STATUS after the connect and after the close; 0: no file.
    int openStatus;
    int closeStatus;
};

class DataBookkeepingCaseTest : public DataBookkeepingTest,
                                public ::testing::WithParamInterface<RecordingCase> {};

TEST_P(DataBookkeepingCaseTest, WritesOnlyWhatIsAskedFor)
{
    const RecordingCase& c = GetParam();
    TSystemDef& state = ApplicationState();
    state.ServerMode = c.serverMode;
    // HostName is empty for stand-alone and the loopback address for the server modes.
    state.HostName = c.serverMode == ServerModeKind::StandAlone ? "" : "127.0.0.1";
    // The lambda gives 0 when there is no file and -1 when the file exists without STATUS.
    const auto status = [this] {
        return fs::exists(informationFile()) ? information().readInteger("DATASTS", "STATUS", -1)
                                             : 0;
    };
    ASSERT_TRUE(DM().fnAccDatConnected(state.HostName, folder(), c.recordOpen));
    EXPECT_EQ(status(), c.openStatus);
    DM().AccDatDisconnect(folder(), c.recordClose, c.updateList);
    EXPECT_EQ(status(), c.closeStatus);
    // gtest evaluates the streamed message only when the expectation fails, so front() is reached
    // only when shown() is non-empty.
    EXPECT_TRUE(messages.shown().empty()) << messages.shown().front().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataBookkeepingCaseTest,
    ::testing::Values(
        RecordingCase{"StandAlone", ServerModeKind::StandAlone, true, true, false, 2, 1},
        RecordingCase{"NoRecording", ServerModeKind::StandAlone, false, false, false, 0, 0},
        RecordingCase{"ListUpdateOnly", ServerModeKind::StandAlone, true, false, true, 2, 2},
        RecordingCase{"ServerMode", ServerModeKind::Client, true, true, false, 0, 0}),
    test::ParamName());

// A close releases only the use its own connect recorded: a mark another
// program wrote meanwhile stays, and only the facts are brought up to date.
TEST_F(DataBookkeepingTest, CloseLeavesAMarkItDidNotWrite)
{
    struct Case {
        const char* name;
        const char* marks;
        int status;
        int opCode;
    };
    const Case cases[] = {
        {"AnotherOperatorsUse", "STATUS=2\r\nOPCODE=100000005\r\nOPERATOR=鈴木\r\n", 2, 100000005},
        {"DamageFound", "STATUS=10\r\n", 10, 0},
        {"LockedByAnOperator", "STATUS=3\r\nOPCODE=100000005\r\n", 3, 100000005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each iteration connects anew, then overwrites the file as if another program had
        // replaced the mark. The close must then keep that mark and refresh only SHOUGOU.
        ASSERT_TRUE(DM().fnAccDatConnected("", folder(), true));
        ASSERT_EQ(information().readInteger("DATASTS", "STATUS", 0), 2);
        test::writeFile(informationFile(), cp932::fromUtf8("[DATASTS]\r\n" + std::string(c.marks) +
                                                           "[DATAINFO]\r\nSHOUGOU=古い\r\n"));
        ASSERT_TRUE(DM().AccDatDisconnect(folder(), true, false));
        const IniFile file = information();
        EXPECT_EQ(file.readInteger("DATASTS", "STATUS", 0), c.status);
        // "DamageFound" writes no OPCODE, so the default 0 is expected.
        EXPECT_EQ(file.readInteger("DATASTS", "OPCODE", 0), c.opCode);
        EXPECT_EQ(file.readString("DATAINFO", "SHOUGOU"), "株式会社見本商事");
    }
    EXPECT_TRUE(messages.shown().empty());
}

// A data set whose facts cannot be read at close is free all the same; the
// facts written at connect stay, and the failure goes to the log.
TEST_F(DataBookkeepingTest, CloseFreesTheDataSetWhenItsFactsCannotBeRead)
{
    ASSERT_TRUE(DM().fnAccDatConnected("", folder(), true));
    ASSERT_EQ(information().readInteger("DATASTS", "STATUS", 0), 2);
    // Dropping DATALOCK makes the read of the data set's facts fail at close.
    runOnCompany("ALTER TABLE ACCDEF1 DROP DATALOCK");

    DM().AccDatDisconnect(folder(), true, false);
    const IniFile file = information();
    EXPECT_EQ(file.readInteger("DATASTS", "STATUS", 0), 1);
    // The default -1 tells a missing OPCODE apart from one written as 0; the test expects 0.
    EXPECT_EQ(file.readInteger("DATASTS", "OPCODE", -1), 0);
    EXPECT_EQ(file.readString("DATAINFO", "SHOUGOU"), "株式会社見本商事");
    EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
    // The failure is logged under the method's name.
    EXPECT_NE(readBytes(logFile(".log")).find("TDM.AccDatDisconnect"), std::string::npos);
}

}  // namespace
}  // namespace rendo
