// The data information of a data set: its facts from the company database,
// its information file in stand-alone mode, the data list's lock in the
// server modes, the name and lock written back, and the right to use it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/Cp932.h"
#include "common/IniFile.h"
#include "database/DataBookkeeping.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "firebird/Attachment.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "support/FileText.h"
#include "support/ParamName.h"
#include "support/ScopedEnvironment.h"
#include "support/SettingsTestSupport.h"
#include "support/ShellTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Operator 10 of group 10000, combined as group * 10000 + number: 100000010, the form the status
// writers put into OPCODE.
constexpr std::int32_t kOperator = 10000 * 10000 + 10;

// Parent folders are made first, so a file can go into a folder that does not exist yet.
void writeBytes(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    test::writeFile(file, bytes);
}

// Fixture for stand-alone mode with a known operator, whose code and name the status writers
// record.
class DataInfomationTest : public test::SettingsTest {
protected:
    void SetUp() override
    {
        test::SettingsTest::SetUp();
        // Points the registry reader at a file in the test's temporary folder, so VersionLabels
        // can supply its own product sections.
        m_environment.set("RENDO_REGISTRY_FILE", (folders.path() / "registry.ini").string());
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.OperatorCode = kOperator;
        state.OperatorName = "管理者";
        state.GroupId = 10000;
    }

    std::string dataFolder() const { return ApplicationState().DataDir; }
    std::string informationFile() const { return dataFolder() + "/ndacc.ini"; }
    // A folder with an information file of these bytes and no database.
    std::string folderWithFile(const std::string& name, const std::string& bytes)
    {
        // One folder per name, so every case of a table gets its own file and no case sees
        // another's.
        const fs::path folder = folders.path() / name;
        writeBytes(folder / "ndacc.ini", bytes);
        return folder.string();
    }

    test::ScopedEnvironment m_environment;
};

// ---- Facts from the company database ---------------------------------------

TEST_F(DataInfomationTest, FactsComeFromTheCompanyDatabase)
{
    connectCompany();
    // Branch and department accounting on, update lock 3 and person in charge 7, all to be read
    // back into the record.
    runOnCompany("UPDATE ACCDEF1 SET SITEN=1, BUMON=1, DATALOCK=3, TANTOU=7 WHERE REC=1");
    // Two branches; the expected SitenCnt of 2 counts these and not the blank head-office code.
    runOnCompany("INSERT INTO SISETUMST (SCODE, SNAME, SIWAKECOUNT) VALUES ('001', '本店', 5)");
    runOnCompany("INSERT INTO SISETUMST (SCODE, SNAME, SIWAKECOUNT) VALUES ('002', '支店', 4)");
    runOnCompany("INSERT INTO BUMONMST (BCODE, BNAME) VALUES ('01', '営業部')");
    runOnCompany("INSERT INTO SIWAKE (REC, DELFLG, TAISHAKU) VALUES (1, 1, 1)");
    runOnCompany("INSERT INTO SIWAKE (REC, DELFLG, TAISHAKU) VALUES (2, 2, 1)");
    runOnCompany("INSERT INTO SIWAKE (REC, DELFLG, TAISHAKU) VALUES (3, 2, 2)");
    // GassanKbn is read from this registry row and UseMyNumber from the ＃USE row added next.
    runOnCompany("UPDATE ACCREG SET ATEXT='2' WHERE ACODE='合算データ区分'");
    runOnCompany("INSERT INTO ACCREG VALUES ('基本設定', '＃USE', '整数', '1')");

    TDataInfomation information(DM());
    TDataInfomationRec record;
    // Preset to show that GetDataInfoRec does not touch the status.
    record.Status = DataStatusInUse;
    ASSERT_TRUE(information.GetDataInfoRec(record));
    EXPECT_TRUE(messages.shown().empty());
    // The read ends its transaction, so it holds nothing open afterwards.
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());
    EXPECT_EQ(record.Status, DataStatusInUse) << "the status is not the database's";
    EXPECT_EQ(record.DataListName, "株式会社見本商事");
    EXPECT_EQ(record.Code, "000001");
    EXPECT_EQ(record.DataKbn, 1);
    EXPECT_EQ(record.CodeKbn, 1);
    EXPECT_EQ(record.Shougou, "株式会社見本商事");
    EXPECT_EQ(record.Kana, "ｶﾌﾞｼｷｶﾞｲｼｬﾐﾎﾝｼｮｳｼﾞ");
    EXPECT_EQ(record.Nendo, 10);
    EXPECT_EQ(record.Kishu, "2024/04/01");
    EXPECT_EQ(record.Kimatu, "2025/03/31");
    EXPECT_EQ(record.Tanto, 7);
    EXPECT_EQ(record.UpdateLock, 3);
    EXPECT_EQ(record.Siten, 1);
    EXPECT_EQ(record.SitenCnt, 2) << "the blank head-office code is no branch";
    EXPECT_EQ(record.Bumon, 1);
    EXPECT_EQ(record.BumonCnt, 1);
    EXPECT_EQ(record.Siwake, 9);
    EXPECT_EQ(record.TotalSiwake, 11);
    EXPECT_EQ(record.VerMajor, 8);
    EXPECT_EQ(record.VerMinor1, 0);
    EXPECT_EQ(record.VerMinor2, 0);
    EXPECT_EQ(record.VerText, "16版");
    EXPECT_EQ(record.GassanKbn, 2);
    EXPECT_EQ(record.UseMyNumber, 1);
}

// Without branch or department accounting the counts stay 0, whatever the
// tables hold; a missing personal-number row is made with its default.
TEST_F(DataInfomationTest, CountsOnlyWhatIsInUse)
{
    connectCompany();
    // A branch row while SITEN is 0 must not be counted.
    runOnCompany("INSERT INTO SISETUMST (SCODE, SNAME) VALUES ('001', '本店')");
    TDataInfomation information(DM());
    TDataInfomationRec record;
    ASSERT_TRUE(information.GetDataInfoRec(record));
    EXPECT_EQ(record.SitenCnt, 0);
    EXPECT_EQ(record.BumonCnt, 0);
    EXPECT_EQ(record.UseMyNumber, 0);
    // The read inserts the missing ＃USE row with 0.
    EXPECT_EQ(companyValue("SELECT ATEXT FROM ACCREG WHERE ACODE='＃USE'"), "0");
}

// A statement the database cannot prepare goes to the caller; any other
// failure, here a row that another transaction is writing, is reported and
// the connection opened for the read is closed again.
TEST_F(DataInfomationTest, FailuresOfTheRead)
{
    connectCompany();
    // Disconnected, so GetDataInfoRec must open the company database itself.
    DM().AccDatDisconnect("", false, false);
    {
        // A second attachment inserts the same ＃USE row and keeps its transaction open; the read,
        // which would add that row, collides with it.
        fb::Attachment other;
        other.attach(dataFolder() + "/ndacc.fdb", fb::test::embeddedOptions());
        fb::Transaction writing(other, fb::TransactionKind::ReadCommitted);
        writing.start();
        fb::Statement(writing, "INSERT INTO ACCREG VALUES ('基本設定', '＃USE', '整数', '1')")
            .execute();

        TDataInfomation information(DM());
        TDataInfomationRec record;
        // On this failure the read returns false, reports once and closes the connection it
        // opened.
        EXPECT_FALSE(information.GetDataInfoRec(record));
        EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(
            messages.shown()[0].text.rfind("基本情報の取得に失敗しました。\r(iniファイル)", 0), 0u)
            << messages.shown()[0].text;
        // Rolled back so the row is gone for the second half.
        writing.rollback();
    }
    messages.clear();
    ASSERT_TRUE(DM().fnAccDatConnected("", dataFolder(), false));
    runOnCompany("UPDATE ACCDEF1 SET BUMON=1 WHERE REC=1");
    // With BUMON on, the department count needs BUMONMST; dropping it makes the statement fail to
    // prepare, which must reach the caller as a DatabaseError with no message and no active
    // transaction.
    runOnCompany("DROP TABLE BUMONMST");
    TDataInfomation information(DM());
    TDataInfomationRec record;
    EXPECT_THROW(information.GetDataInfoRec(record), fb::DatabaseError);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());
}

// ---- Product version labels ------------------------------------------------

TEST_F(DataInfomationTest, VersionLabels)
{
    // Three product sections in CP932 with CRLF line ends, one of them under a name the product
    // does not use.
    writeBytes(
        folders.path() / "registry.ini",
        cp932::fromUtf8("[SOFTWARE\\VANTOR\\rididodorir09]\r\nVersion=9.1.0\r\nType=17版\r\n"
                        "[SOFTWARE\\VANTOR\\rididodorir08]\r\nVersion=8.0.2\r\nType=別の名前\r\n"
                        "[SOFTWARE\\VANTOR\\otherproduct]\r\nVersion=10.0.0\r\nType=他社\r\n"));
    struct Case {
        const char* oem;
        std::int32_t major;
        std::int32_t minor;
        const char* label;
    };
    // Where no label applies, the expected text is the plain major.minor, as for 7.9 and 10.0.
    const Case cases[] = {
        {"-", 1, 0, "09版"},           {"-", 3, 0, "11版"},          {"-", 4, 0, "12版"},
        {"-", 8, 0, "16版"},           {"-", 7, 9, "7.9"},           {"-", 9, 1, "17版"},
        {"-", 10, 0, "10.0"},          {"MeridiaData", 1, 0, "1.0"}, {"MeridiaData", 5, 0, "13版"},
        {"MeridiaData", 9, 1, "17版"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oem) + " " + std::to_string(c.major) + "." +
                     std::to_string(c.minor));
        // The OEM is set before each instance is made, so a label may differ by OEM for the same
        // version (1.0 gives "09版" or "1.0").
        ApplicationProfile().OEM = c.oem;
        const TDataInfomation information(DM());
        EXPECT_EQ(information.VersionText(c.major, c.minor), c.label);
    }
}

// ---- The information file, stand-alone ---------------------------------------

struct FileCase {
    // Expected values after reading; status and shareStatus are 1 wherever the file gives no
    // usable number.
    const char* name;
    std::string bytes;
    std::uint8_t status;
    std::uint8_t shareStatus;
    std::int32_t major, minor1, minor2;
    std::string dataListName;
    std::int32_t nendo;
    // bytes as they are, not UTF-8 text to be stored as CP932
    bool raw = false;
};

TEST_F(DataInfomationTest, ReadsTheFileWithDefaults)
{
    // Shared DATAINFO part; VERSION1 splits into major 7, minor1 9 and minor2 3.
    const std::string info =
        "[DATAINFO]\r\nDATALISTNAME=一覧名\r\nSHOUGOU=見本\r\nNENDO=12\r\nVERSION1=7.9.3\r\n";
    const std::vector<FileCase> cases = {
        {"NoStatusSection", info, 1, 1, 7, 9, 3, "一覧名", 12},
        {"AllKeys",
         "[DATASTS]\r\nSTATUS=3\r\nOPCODE=100000005\r\nOPERATOR=鈴木\r\nSHARE_STATUS=2\r\n" + info,
         3, 2, 7, 9, 3, "一覧名", 12},
        {"EmptyVersion", "[DATAINFO]\r\nVERSION1=\r\nSHOUGOU=見本\r\n", 1, 1, 0, 0, 0, "見本", 0},
        {"TwoPartVersion", "[DATAINFO]\r\nVERSION1=8.1\r\n", 1, 1, 8, 1, 0, "", 0},
        {"NotNumbers", "[DATASTS]\r\nSTATUS=使用中\r\n[DATAINFO]\r\nNENDO=x\r\nVERSION1=a.b.c\r\n",
         1, 1, 0, 0, 0, "", 0},
        {"Garbled", std::string("\x81\xff\x00[DATA\r\n=\x82\r\n\x00\x01", 16), 1, 1, 0, 0, 0, "", 0,
         true},
        {"Empty", "", 1, 1, 0, 0, 0, "", 0},
    };
    TDataInfomation information(DM());
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Raw cases are written byte for byte; the others are converted from UTF-8 to CP932 as the
        // application stores them.
        const std::string bytes = c.raw ? c.bytes : cp932::fromUtf8(c.bytes);
        const std::string folder = folderWithFile(c.name, bytes);
        TDataInfomationRec record;
        // Preset to 99 so each case shows that the read resets fields the file does not set.
        record.Nendo = 99;
        ASSERT_TRUE(information.ReadIniFile("", folder, record));
        EXPECT_EQ(record.Status, c.status);
        EXPECT_EQ(record.ShareStatus, c.shareStatus);
        EXPECT_EQ(record.VerMajor, c.major);
        EXPECT_EQ(record.VerMinor1, c.minor1);
        EXPECT_EQ(record.VerMinor2, c.minor2);
        EXPECT_EQ(record.DataListName, c.dataListName);
        EXPECT_EQ(record.Nendo, c.nendo);
        // Reading never writes.
        EXPECT_EQ(test::fileText(folder + "/ndacc.ini"), bytes);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataInfomationTest, ReadsWhatTheFileSays)
{
    const std::string folder = folderWithFile(
        "full", cp932::fromUtf8(
                    "[DATASTS]\r\nSTATUS=3\r\nOPCODE=100000005\r\nOPERATOR=鈴木 一郎\r\n"
                    "SHARE_STATUS=2\r\nSHARE_OPCODE=100000006\r\nSHARE_OPERATOR=佐藤\r\n"
                    "UPDATE_LOCK=1\r\n[DATAINFO]\r\nDATALISTNAME=一覧\r\nCODE=C01\r\nDATAKBN=3\r\n"
                    "CODEKBN=1\r\nSHOUGOU=医療法人見本会\r\nKANA=ｲﾘｮｳ\r\nNENDO=5\r\n"
                    "KISHU=2024/04/01\r\nKIMATU=2025/03/31\r\nTANTO=2\r\nSITEN=1\r\nSITENCNT=2\r\n"
                    "BUMON=1\r\nBUMONCNT=4\r\nSIWAKE=10\r\nTOTALSIWAKE=12\r\nVERSION1=8.0.5\r\n"
                    "VERSION2=16版\r\nGASSANKBN=1\r\nUSEMYNUMBER=1\r\n"));
    TDataInfomation information(DM());
    TDataInfomationRec r;
    ASSERT_TRUE(information.ReadIniFile("", folder, r));
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(r.OpCode, 100000005);
    EXPECT_EQ(r.OpName, "鈴木 一郎");
    EXPECT_EQ(r.ShareStatus, 2);
    EXPECT_EQ(r.ShareOpCode, 100000006);
    EXPECT_EQ(r.ShareOpName, "佐藤");
    EXPECT_EQ(r.UpdateLock, 1);
    EXPECT_EQ(r.DataListName, "一覧");
    EXPECT_EQ(r.Code, "C01");
    EXPECT_EQ(r.DataKbn, 3);
    EXPECT_EQ(r.CodeKbn, 1);
    EXPECT_EQ(r.Shougou, "医療法人見本会");
    EXPECT_EQ(r.Kana, "ｲﾘｮｳ");
    EXPECT_EQ(r.Nendo, 5);
    EXPECT_EQ(r.Kishu, "2024/04/01");
    EXPECT_EQ(r.Kimatu, "2025/03/31");
    EXPECT_EQ(r.Tanto, 2);
    EXPECT_EQ(r.Siten, 1);
    EXPECT_EQ(r.SitenCnt, 2);
    EXPECT_EQ(r.Bumon, 1);
    EXPECT_EQ(r.BumonCnt, 4);
    EXPECT_EQ(r.Siwake, 10);
    EXPECT_EQ(r.TotalSiwake, 12);
    EXPECT_EQ(r.VerMajor, 8);
    // VERSION1 "8.0.5" gives major 8 and minor2 5.
    EXPECT_EQ(r.VerMinor2, 5);
    EXPECT_EQ(r.VerText, "16版");
    EXPECT_EQ(r.GassanKbn, 1);
    EXPECT_EQ(r.UseMyNumber, 1);
}

TEST_F(DataInfomationTest, FoldersWithoutInformation)
{
    TDataInfomation information(DM());
    TDataInfomationRec record;
    record.Nendo = 5;
    // An empty folder name counts as success and resets the record, here Nendo from 5 to 0.
    EXPECT_TRUE(information.ReadIniFile("", "", record)) << "an empty folder";
    EXPECT_EQ(record.Nendo, 0);
    fs::create_directories(folders.path() / "nothing");
    // A folder without a file and a folder that does not exist both return false, and neither gets
    // a file.
    EXPECT_FALSE(information.ReadIniFile("", (folders.path() / "nothing").string(), record));
    EXPECT_FALSE(information.ReadIniFile("", (folders.path() / "missing").string(), record));
    EXPECT_FALSE(fs::exists(folders.path() / "nothing" / "ndacc.ini"));
    // Another mode reads nothing.
    information.ServerMode = static_cast<ServerModeKind>(5);
    const std::string folder = folderWithFile("other", "[DATASTS]\r\nSTATUS=3\r\n");
    EXPECT_TRUE(information.ReadIniFile("", folder, record));
    EXPECT_EQ(record.Status, DataStatusFree);
}

// A data set that has never been looked at gets its file: the database is
// connected and closed with the bookkeeping, which writes it as free.
TEST_F(DataInfomationTest, AFolderWithoutFileGetsOneWhenLookedAt)
{
    connectCompany();
    // Closed, so the read has to open the company database and close it again.
    DM().AccDatDisconnect("", false, false);
    // Hooks the bookkeeping into the module, so connecting and closing the company database write
    // the information file.
    installDataBookkeeping(DM());
    ASSERT_FALSE(fs::exists(informationFile()));

    TDataInfomation information(DM());
    TDataInfomationRec record;
    ASSERT_TRUE(information.ReadDataInfo(dataFolder(), record));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(record.Status, DataStatusFree);
    EXPECT_EQ(record.OpCode, 0);
    EXPECT_EQ(record.Shougou, "株式会社見本商事");
    EXPECT_EQ(record.VerText, "16版");
    EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
    const IniFile file(informationFile());
    EXPECT_EQ(file.readInteger("DATASTS", "STATUS", 0), 1);
    // A free status carries no operator, so OPCODE is not written.
    EXPECT_FALSE(file.keyExists("DATASTS", "OPCODE"));
    // VERSION1 is the database's version 8, 0, 0 joined with dots.
    EXPECT_EQ(file.readString("DATAINFO", "VERSION1"), "8.0.0");
}

// A database that does not open leaves the status undetermined and writes
// no file.
TEST_F(DataInfomationTest, ADatabaseThatDoesNotOpenIsUndetermined)
{
    installDataBookkeeping(DM());
    const fs::path folder = folders.path() / "broken";
    // Sixteen kilobytes of 'Z' are no database, so the connect fails; the read still returns true
    // with the status unknown and one message.
    writeBytes(folder / "ndacc.fdb", std::string(16384, 'Z'));
    TDataInfomation information(DM());
    TDataInfomationRec record;
    ASSERT_TRUE(information.ReadIniFile("", folder.string(), record));
    EXPECT_EQ(record.Status, DataStatusUnknown);
    EXPECT_FALSE(fs::exists(folder / "ndacc.ini"));
    EXPECT_EQ(messages.shown().size(), 1u);
}

// An information file that cannot be read is never replaced: every write
// leaves it as it is and says so, naming the file, and a connect that cannot
// record its use is refused, so the data set reads as undetermined.
TEST_F(DataInfomationTest, AnUnreadableFileIsNeverReplaced)
{
    connectCompany();
    DM().AccDatDisconnect("", false, false);
    installDataBookkeeping(DM());
    // A directory stands where the file belongs, with a file inside it to show later that nothing
    // replaced it.
    fs::create_directories(informationFile());
    writeBytes(fs::path(informationFile()) / "keep", "kept");
    // True only for exactly one warning that names the file; the messages are cleared so that each
    // following step is judged alone.
    const auto warnedOnce = [this] {
        const bool warned =
            messages.shown().size() == 1 && messages.shown().front().kind == MessageKind::Warning &&
            messages.shown().front().text.find(informationFile()) != std::string::npos;
        messages.clear();
        return warned;
    };

    TDataInfomation information(DM());
    TDataInfomationRec record;
    ASSERT_TRUE(information.ReadDataInfo(dataFolder(), record));
    EXPECT_EQ(record.Status, DataStatusUnknown);
    EXPECT_TRUE(warnedOnce());
    EXPECT_TRUE(record.Shougou.empty());
    // Each writer returns false and warns once, instead of replacing the directory.
    EXPECT_FALSE(information.SetStatus(dataFolder(), DataStatusDamaged));
    EXPECT_TRUE(warnedOnce());
    EXPECT_FALSE(information.WriteDataInfoFile(dataFolder(), "", record));
    EXPECT_TRUE(warnedOnce());
    EXPECT_FALSE(information.MarkShared(dataFolder(), 2));
    EXPECT_TRUE(warnedOnce());
    // A connect that would record its use in the file is refused, and the database is left closed.
    EXPECT_FALSE(DM().fnAccDatConnected("", dataFolder(), true));
    EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
    EXPECT_TRUE(warnedOnce());
    EXPECT_TRUE(fs::is_directory(informationFile()));
    EXPECT_EQ(test::fileText(informationFile() + "/keep"), "kept");
}

// ---- Writing the file --------------------------------------------------------

TEST_F(DataInfomationTest, WritesTheSectionsInTheirKeyOrder)
{
    TDataInfomationRec record;
    record.Status = DataStatusInUse;
    record.OpCode = 100000020;
    record.OpName = "一般 太郎";
    record.Shougou = "株式会社見本";
    record.VerMajor = 8;
    record.VerMinor2 = 2;
    const std::string folder = (folders.path() / "written").string();
    fs::create_directories(folder);
    TDataInfomation information(DM());
    // An empty section name writes both sections in full.
    information.WriteDataInfoFile(folder, "", record);

    const std::string bytes = test::fileText(folder + "/ndacc.ini");
    // The file is CP932 with CRLF line ends.
    EXPECT_NE(bytes.find(cp932::fromUtf8("OPERATOR=一般 太郎\r\n")), std::string::npos)
        << "CP932, CRLF";
    const IniFile file(folder + "/ndacc.ini");
    EXPECT_EQ(file.sections(), (std::vector<std::string>{"DATASTS", "DATAINFO"}));
    // OPCODE and OPERATOR appear because OpCode is set; the SHARE_OPCODE pair is left out while
    // ShareOpCode is 0.
    EXPECT_EQ(file.keys("DATASTS"), (std::vector<std::string>{"STATUS", "OPCODE", "OPERATOR",
                                                              "SHARE_STATUS", "UPDATE_LOCK"}));
    EXPECT_EQ(file.keys("DATAINFO"),
              (std::vector<std::string>{"DATALISTNAME", "CODE",     "DATAKBN",   "CODEKBN",
                                        "SHOUGOU",      "KANA",     "NENDO",     "KISHU",
                                        "KIMATU",       "TANTO",    "SITEN",     "SITENCNT",
                                        "BUMON",        "BUMONCNT", "SIWAKE",    "TOTALSIWAKE",
                                        "VERSION1",     "VERSION2", "GASSANKBN", "USEMYNUMBER"}));
    // Major 8, minor1 0 and minor2 2 joined as "8.0.2".
    EXPECT_EQ(file.readString("DATAINFO", "VERSION1"), "8.0.2");

    // One section rewritten, the other left as it is; stale keys go.
    record.Status = DataStatusFree;
    record.OpCode = 0;
    record.ShareOpCode = 100000030;
    record.ShareOpName = "共有者";
    record.Shougou = "変更後";
    // Only DATASTS is rewritten: OPCODE goes now that it is 0, the share pair appears, and
    // DATAINFO keeps the old trade name.
    information.WriteDataInfoFile(folder, "DATASTS", record);
    const IniFile rewritten(folder + "/ndacc.ini");
    EXPECT_EQ(rewritten.keys("DATASTS"),
              (std::vector<std::string>{"STATUS", "SHARE_STATUS", "SHARE_OPCODE", "SHARE_OPERATOR",
                                        "UPDATE_LOCK"}));
    EXPECT_EQ(rewritten.readString("DATAINFO", "SHOUGOU"), "株式会社見本");

    // Nothing outside stand-alone mode.
    const std::string before = test::fileText(folder + "/ndacc.ini");
    // The instance's own mode is changed, so every writer below must leave the file as it is.
    information.ServerMode = ServerModeKind::Client;
    information.WriteDataInfoFile(folder, "", TDataInfomationRec{});
    information.SetStatus(folder, DataStatusLocked);
    information.SetShareStatus(folder, 2);
    information.WriteIniValue(folder, "DATASTS", 0, "4", "STATUS");
    EXPECT_EQ(test::fileText(folder + "/ndacc.ini"), before);
}

TEST_F(DataInfomationTest, StatusAndShareStatusNameTheOperator)
{
    struct Case {
        const char* name;
        bool share;
        std::int32_t status;
        std::int32_t opCode;
        const char* opName;
    };
    // Locked and damaged put the current operator in, kOperator with "管理者"; free and returned
    // write 0 and an empty name rather than dropping the keys.
    const Case cases[] = {
        {"Locked", false, 3, kOperator, "管理者"},
        {"Damaged", false, 10, kOperator, "管理者"},
        {"Free", false, 1, 0, ""},
        {"TakenOut", true, 2, kOperator, "管理者"},
        {"Returned", true, 1, 0, ""},
    };
    TDataInfomation information(DM());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both halves start with operator 7, so the test sees whether a write touches only its own
        // half.
        const std::string folder = folderWithFile(
            c.name, cp932::fromUtf8("[DATASTS]\r\nSTATUS=2\r\nOPCODE=7\r\nOPERATOR=前\r\n"
                                    "SHARE_STATUS=2\r\nSHARE_OPCODE=7\r\nSHARE_OPERATOR=前\r\n"
                                    "[DATAINFO]\r\nNENDO=4\r\n"));
        if (c.share) {
            information.SetShareStatus(folder, c.status);
        } else {
            information.SetStatus(folder, c.status);
        }
        const std::string prefix = c.share ? "SHARE_" : "";
        const IniFile file(folder + "/ndacc.ini");
        EXPECT_EQ(file.readInteger("DATASTS", prefix + "STATUS", -1), c.status);
        EXPECT_EQ(file.readInteger("DATASTS", prefix + "OPCODE", -1), c.opCode);
        EXPECT_EQ(file.readString("DATASTS", prefix + "OPERATOR", "?"), c.opName);
        // DATAINFO survives a status write.
        EXPECT_EQ(file.readInteger("DATAINFO", "NENDO", 0), 4);
        // The other half of the section is left alone.
        const std::string other = c.share ? "" : "SHARE_";
        EXPECT_EQ(file.readInteger("DATASTS", other + "OPCODE", -1), 7);
    }
}

TEST_F(DataInfomationTest, MarkSharedWritesOnlyAChange)
{
    TDataInfomation information(DM());
    const std::string folder = folderWithFile("shared", "[DATASTS]\r\nSTATUS=1\r\n");
    // Returns true only when it writes; SHARE_STATUS is missing and reads as 1, so marking 1
    // writes nothing.
    EXPECT_FALSE(information.MarkShared(folder, 1)) << "a missing key reads as 1";
    EXPECT_FALSE(IniFile(folder + "/ndacc.ini").keyExists("DATASTS", "SHARE_STATUS"));
    EXPECT_TRUE(information.MarkShared(folder, 2));
    EXPECT_EQ(IniFile(folder + "/ndacc.ini").readInteger("DATASTS", "SHARE_STATUS", 0), 2);
    EXPECT_FALSE(information.MarkShared(folder, 2));
    // Going back to 1 writes SHARE_OPCODE as 0 rather than removing it.
    EXPECT_TRUE(information.MarkShared(folder, 1));
    EXPECT_EQ(IniFile(folder + "/ndacc.ini").readInteger("DATASTS", "SHARE_OPCODE", -1), 0);
}

TEST_F(DataInfomationTest, WritesSingleValues)
{
    TDataInfomation information(DM());
    const std::string folder = folderWithFile("single", "[DATAINFO]\r\nNENDO=1\r\n");
    // The arguments are folder, section, a kind number, the value and the key.
    information.WriteIniValue(folder, "DATAINFO", 0, "12", "NENDO");
    information.WriteIniValue(folder, "DATAINFO", 1, "新しい名前", "DATALISTNAME");
    const IniFile file(folder + "/ndacc.ini");
    EXPECT_EQ(file.readInteger("DATAINFO", "NENDO", 0), 12);
    EXPECT_EQ(file.readString("DATAINFO", "DATALISTNAME"), "新しい名前");
    // A value that would break the file is refused whole.
    information.WriteIniValue(folder, "DATAINFO", 1, "二行\r\nSTATUS=9", "DATALISTNAME");
    EXPECT_EQ(IniFile(folder + "/ndacc.ini").readString("DATAINFO", "DATALISTNAME"), "新しい名前");
}

TEST_F(DataInfomationTest, RefreshRewritesFromTheDatabase)
{
    connectCompany();
    DM().AccDatDisconnect("", false, false);
    // Stale values: status 2 with an operator and an old trade name, to see which section a
    // refresh replaces.
    writeBytes(informationFile(),
               "[DATASTS]\r\nSTATUS=2\r\nOPCODE=5\r\n[DATAINFO]\r\nSHOUGOU=古い\r\n");
    TDataInfomation information(DM());

    // A DATAINFO refresh takes the facts from the database and leaves STATUS 2 alone.
    information.RefreshInfoFile(dataFolder(), "DATAINFO");
    IniFile file(informationFile());
    EXPECT_EQ(file.readString("DATAINFO", "SHOUGOU"), "株式会社見本商事");
    EXPECT_EQ(file.readInteger("DATASTS", "STATUS", 0), 2);

    // A DATASTS refresh writes the database as free, so the stale OPCODE goes.
    information.RefreshInfoFile(dataFolder(), "DATASTS");
    file = IniFile(informationFile());
    EXPECT_EQ(file.readInteger("DATASTS", "STATUS", 0), 1);
    EXPECT_FALSE(file.keyExists("DATASTS", "OPCODE"));

    // Without a section, through the bookkeeping of connect and close.
    installDataBookkeeping(DM());
    writeBytes(informationFile(), "[DATASTS]\r\nSTATUS=2\r\n");
    // With no section the refresh goes through connect and close, whose bookkeeping writes both
    // sections and leaves the database closed.
    information.RefreshInfoFile(dataFolder(), "");
    file = IniFile(informationFile());
    EXPECT_EQ(file.readInteger("DATASTS", "STATUS", 0), 1);
    EXPECT_EQ(file.readString("DATAINFO", "SHOUGOU"), "株式会社見本商事");
    EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
    EXPECT_TRUE(messages.shown().empty());
}

// ---- Name and lock into the database ----------------------------------------

TEST_F(DataInfomationTest, NameAndLockAreFittedIntoTheDatabase)
{
    connectCompany();
    DM().AccDatDisconnect("", false, false);
    struct Case {
        const char* name;
        std::string given;
        std::string stored;
    };
    const std::string forty(40, 'A');
    // The name is trimmed of half- and full-width spaces and cut to 40 CP932 bytes; twenty
    // double-byte characters fill 40 bytes, so the twenty-first goes.
    const Case cases[] = {
        {"Plain", "データ一覧名", "データ一覧名"},
        {"SpacesAround", "　 名前 　", "名前"},
        {"CutToFortyBytes", forty + "BCDEF", forty},
        // A double-byte character cut in half becomes a space and goes.
        {"CutInADoubleByteCharacter", std::string(39, 'A') + "あ", std::string(39, 'A')},
        {"TwentyDoubleByteCharacters", "あいうえおかきくけこさしすせそたちつてとな",
         "あいうえおかきくけこさしすせそたちつてと"},
        {"EmptyKeepsTheStoredName", "", "あいうえおかきくけこさしすせそたちつてと"},
    };
    TDataInfomation information(DM());
    // The lock rises by one each case, 1 to 6, showing DATALOCK is written every time, even when
    // an empty name keeps the stored one.
    std::int32_t lock = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataInfomationRec record;
        record.DataListName = c.given;
        record.UpdateLock = ++lock;
        // UpdateDataInfomation opens the database itself and must close it again before the check
        // reconnects.
        information.UpdateDataInfomation("", dataFolder(), record);
        EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
        ASSERT_TRUE(DM().fnAccDatConnected("", dataFolder(), false));
        EXPECT_EQ(companyValue("SELECT ENTTEXT FROM ACCDEF1 WHERE REC=1"), c.stored);
        EXPECT_EQ(companyValue("SELECT DATALOCK FROM ACCDEF1 WHERE REC=1"), std::to_string(lock));
        DM().AccDatDisconnect("", false, false);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataInfomationTest, AFailedUpdateIsReportedAndDisconnected)
{
    connectCompany();
    // Without DATALOCK the update fails, and the name must not be written alone either.
    runOnCompany("ALTER TABLE ACCDEF1 DROP DATALOCK");
    DM().AccDatDisconnect("", false, false);
    TDataInfomation information(DM());
    TDataInfomationRec record;
    record.DataListName = "名前";
    information.UpdateDataInfomation("", dataFolder(), record);
    EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text.rfind("データ情報の更新に失敗しました。", 0), 0u);
    ASSERT_TRUE(DM().fnAccDatConnected("", dataFolder(), false));
    // The trade name is unchanged, so nothing of the failed update was committed.
    EXPECT_EQ(companyValue("SELECT ENTTEXT FROM ACCDEF1 WHERE REC=1"), "株式会社見本商事");
}

// ---- Server modes --------------------------------------------------------------

// The data list's lock decides first: a locked row gives status 3 with the
// locking operator's code in the group and the row's facts. The system
// database is reached on this machine ("127.0.0.1").
TEST_F(DataInfomationTest, ALockedListRowIsLockedData)
{
    connectSystem();
    TSystemDef& state = ApplicationState();
    state.ServerMode = ServerModeKind::Client;
    state.HostName = "127.0.0.1";
    runOnSystem("INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME) VALUES (10000, 5, '鈴木 一郎')");
    runOnSystem(
        "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT, SHOUGOU, DATATYPE, CODETYPE, "
        "NENDO, KISHU, KIMATU, DATALOCK, TANTOU, VER_TEXT, UPDATE_LOCK, DATACODE) VALUES (1, "
        "10000, '/srv/rididodorir/data/0001', '一覧名', '見本商事', 1, 2, 9, DATE '2023-04-01', "
        "DATE '2024-03-31', 5, 3, '16版', 1, 'C1')");
    // A place-list row locked by operator 8, who has no operator row.
    runOnSystem(
        "INSERT INTO DATALIST_EX (DATAPLACEREC, REC, GROUPID, PASNAME, SHOUGOU, DATALOCK) VALUES "
        "(1, 1, 10000, '/srv/place/0001', '別の場所', 8)");

    struct Case {
        const char* name;
        const char* folder;
        std::int32_t opCode;
        const char* opName;
        const char* shougou;
    };
    const Case cases[] = {
        {"DataList", "/SRV/RIDIDODORIR/DATA/0001", 100000005, "鈴木 一郎", "見本商事"},
        // An operator deleted since still holds the lock by number.
        {"PlaceListWithoutOperatorRow", "/srv/place/0001", 100000008, "", "別の場所"},
    };
    TDataInfomation information(DM());
    ASSERT_EQ(information.ServerMode, ServerModeKind::Client);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataInfomationRec r;
        ASSERT_TRUE(information.ReadIniFile("127.0.0.1", c.folder, r));
        EXPECT_EQ(r.Status, DataStatusLocked);
        EXPECT_EQ(r.OpCode, c.opCode);
        EXPECT_EQ(r.OpName, c.opName);
        EXPECT_EQ(r.Shougou, c.shougou);
    }
    TDataInfomationRec r;
    // The list row's facts fill the record; dates come back as yyyy/mm/dd.
    ASSERT_TRUE(information.ReadIniFile("127.0.0.1", "/srv/rididodorir/data/0001", r));
    EXPECT_EQ(r.DataListName, "一覧名");
    EXPECT_EQ(r.Code, "C1");
    EXPECT_EQ(r.DataKbn, 1);
    EXPECT_EQ(r.CodeKbn, 2);
    EXPECT_EQ(r.Nendo, 9);
    EXPECT_EQ(r.Kishu, "2023/04/01");
    EXPECT_EQ(r.Kimatu, "2024/03/31");
    EXPECT_EQ(r.Tanto, 3);
    EXPECT_EQ(r.UpdateLock, 1);
    EXPECT_EQ(r.VerText, "16版");
    // The read leaves a system connection it found open still open.
    EXPECT_TRUE(DM().IBDatabaseDEF().isConnected()) << "an open connection stays open";
    EXPECT_TRUE(messages.shown().empty());
}

// Without a lock the status comes from the attachments of the company
// database and the facts from the database itself; the system connection
// opened for the query is closed again.
TEST_F(DataInfomationTest, AnUnlockedDataSetIsAskedItself)
{
    connectCompany();
    DM().AccDatDisconnect("", false, false);
    connectSystem();
    // Detached, so the read must open the system database itself and close it afterwards.
    DM().IBDatabaseDEF().detach();
    TSystemDef& state = ApplicationState();
    state.ServerMode = ServerModeKind::Client;
    state.HostName = "127.0.0.1";
    TDataInfomation information(DM());

    TDataInfomationRec r;
    ASSERT_TRUE(information.ReadIniFile("127.0.0.1", dataFolder(), r));
    EXPECT_EQ(r.Status, DataStatusFree);
    EXPECT_EQ(r.Shougou, "株式会社見本商事");
    EXPECT_EQ(r.VerText, "16版");
    EXPECT_FALSE(DM().IBDatabaseDEF().isConnected());
    EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
    EXPECT_FALSE(fs::exists(informationFile())) << "no file in the server modes";
    {
        // A second attachment is enough to make the status read as in use.
        fb::Attachment other;
        other.attach(dataFolder() + "/ndacc.fdb", fb::test::embeddedOptions());
        ASSERT_TRUE(information.ReadIniFile("127.0.0.1", dataFolder(), r));
        EXPECT_EQ(r.Status, DataStatusInUse);
    }
    TDataInfomationRec missing;
    // A folder with no database gives true with the status unknown.
    ASSERT_TRUE(information.ReadIniFile("127.0.0.1", (folders.path() / "none").string(), missing));
    EXPECT_EQ(missing.Status, DataStatusUnknown);
}

TEST_F(DataInfomationTest, AFailedLockQueryIsReported)
{
    connectSystem();
    // Dropping a column the lock query reads makes the query fail.
    runOnSystem("ALTER TABLE DATALIST_EX DROP VER_TEXT");
    ApplicationState().ServerMode = ServerModeKind::Client;
    ApplicationState().HostName = "127.0.0.1";
    TDataInfomation information(DM());
    TDataInfomationRec r;
    // The failure gives false, one message and no transaction left running.
    EXPECT_FALSE(information.ReadIniFile("127.0.0.1", "/srv/place/0001", r));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text.rfind("ロック情報の取得に失敗しました。", 0), 0u);
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

// ---- The right to use a data set ------------------------------------------------

struct UseCase {
    const char* name;
    // Numbers of the sample site's data set and of the operator within group 10000.
    int dataSet;
    std::int32_t operatorNo;
    std::int32_t jobLevel;
    bool branchAccounting;
    bool allowed;
};

// Parameterised check of IsUseData against one sample site built once for the whole suite and
// shared by all cases.
class DataUseTest : public test::ModuleTest, public ::testing::WithParamInterface<UseCase> {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        // Built once in SetUpTestSuite because every case reads the same site; TearDownTestSuite
        // drops the site before its folder.
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 2, 1);
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }

    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
};

std::unique_ptr<rendo::test::TemporaryFolder> DataUseTest::s_folder;
std::unique_ptr<test::SampleSite> DataUseTest::s_site;

TEST_P(DataUseTest, OperatorMayUseTheDataSet)
{
    const UseCase& c = GetParam();
    FillDefaultProfile(ApplicationProfile());
    TSystemDef& state = ApplicationState();
    state.SystemDir = s_site->layout().systemDir;
    state.GroupId = 10000;
    state.OperatorCode = 10000 * 10000 + c.operatorNo;
    state.JobLevel = c.jobLevel;
    const std::string folder = s_site->layout().dataFolder(c.dataSet);
    const std::string database = s_site->layout().companyDatabase(c.dataSet);
    // Turned on only for this case and turned off again below, since the site is shared with later
    // cases.
    if (c.branchAccounting) {
        test::runSql(database, "UPDATE ACCDEF1 SET SITEN=1 WHERE REC=1");
    }

    TDataInfomation information(DM());
    const bool allowed = information.IsUseData(folder);
    // Taken before freeDM, which would hide whether IsUseData left the database open.
    const bool connected = DM().IBDatabaseDAT().isConnected();
    freeDM();
    if (c.branchAccounting) {
        test::runSql(database, "UPDATE ACCDEF1 SET SITEN=0 WHERE REC=1");
    }

    EXPECT_EQ(allowed, c.allowed);
    EXPECT_FALSE(connected);
    if (c.allowed) {
        EXPECT_TRUE(messages.shown().empty());
    } else {
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].kind, MessageKind::Warning);
        // A refusal is one warning starting with this text.
        EXPECT_EQ(messages.shown()[0].text.rfind("このデータを扱う権限がありません。\r\r", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataUseTest,
                         ::testing::Values(UseCase{"LicensedDataSet", 1, 20, 1, false, true},
                                           UseCase{"UnlicensedDataSet", 2, 20, 1, false, false},
                                           // Two of the three branches are not all of them.
                                           UseCase{"SomeBranchesOnly", 1, 20, 1, true, false},
                                           UseCase{"FullRights", 2, 20, 9, false, true}),
                         test::ParamName());

TEST_F(DataUseTest, DataSetsWithoutDatabaseNeedNoRight)
{
    ApplicationState().OperatorCode = 10000 * 10000 + 20;
    TDataInfomation information(DM());
    // An empty folder and a folder with no database are allowed without any message.
    EXPECT_TRUE(information.IsUseData(""));
    EXPECT_TRUE(information.IsUseData((s_folder->path() / "none").string()));
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace rendo
