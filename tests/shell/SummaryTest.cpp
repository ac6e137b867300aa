/*
 * Tests how a THojinZeiGenkaDataExport gets filled, by the summary shown before export and by the
 * hand-over of a selected data set. ExporterTest gives each test its own common, registry and
 * documents paths through environment variables, plus a default profile and a fresh exporter, and
 * resets the global application state afterwards. BuildSummary is checked for the lines it returns
 * and for writing the whole year's slots into the exporter. handOverSelection is checked for the
 * income kind it derives. HandOverTest also checks it against company settings read through the
 * data module from a generated sample site.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/EraCalendar.h"
#include "database/CompanySettings.h"
#include "database/ConnectedDataInfo.h"
#include "database/TDM.h"
#include "extraction/THojinZeiGenkaDataExport.h"
#include "sample/SampleData.h"
#include "shell/core/SelectionHandOver.h"
#include "shell/core/Summary.h"
#include "support/DatabaseTestSupport.h"
#include "support/Dates.h"
#include "support/ModuleTestSupport.h"
#include "support/ParamName.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

using rendo::test::ymd;

// An exporter on a machine of its own, with nothing remembered.
class ExporterTest : public ::testing::Test {
protected:
    // The environment is set before FillDefaultProfile and before the exporter is made, so both
    // run with this test's paths.
    void SetUp() override
    {
        m_environment.set("RENDO_COMMON_APPDATA", (m_folder.path() / "common").string());
        m_environment.set("RENDO_REGISTRY_FILE", (m_folder.path() / "registry.ini").string());
        m_environment.set("RENDO_DOCUMENTS_DIR", (m_folder.path() / "documents").string());
        FillDefaultProfile(ApplicationProfile());
        // Fresh exporter for each test, so fields set by one test never reach the next.
        m_exporter = std::make_unique<THojinZeiGenkaDataExport>("", 0);
    }
    void TearDown() override
    {
        m_exporter.reset();
        // Tests here change EraDisplay on this shared global, so it is reset to a default
        // TSystemDef to keep later tests from inheriting it.
        ApplicationState() = TSystemDef{};
    }

    THojinZeiGenkaDataExport& exporter() { return *m_exporter; }

    rendo::test::TemporaryFolder m_folder;
    test::ScopedEnvironment m_environment;
    std::unique_ptr<THojinZeiGenkaDataExport> m_exporter;
};

// callerMode leaves out the blank line and the output file section; eraDisplay 1 asks for era
// dates; lines is the exact expected result.
struct SummaryCase {
    std::string name;
    std::int32_t fiscalNo;
    std::string exportFile;
    bool callerMode;
    std::int32_t eraDisplay;
    std::vector<std::string> lines;

    // gtest prints a failing case by its name only.
    friend void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }
};

class SummaryLinesTest : public ExporterTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryLinesTest, AreTheSourceAndTheOutput)
{
    const SummaryCase& c = GetParam();
    // Eras are loaded because one case formats the fiscal period in the era calendar.
    LoadBuiltinEras();
    ApplicationState().EraDisplay = c.eraDisplay;
    exporter().KomonsakiName = "株式会社　東西&商会";
    exporter().FiscalNo = c.fiscalNo;
    exporter().FiscalStart = ymd(2016, 4, 1);
    exporter().FiscalEnd = ymd(2017, 3, 31);
    exporter().ExportFile = c.exportFile;
    ConnectedDataInfoRec info;
    // Slots 0 to 15 cover the whole year, the same range the hand-over gives a data set that
    // starts with its year.
    info.StartSlot = 0;
    info.EndSlot = 15;
    // The last argument is the documents folder that a bare file name is placed under.
    EXPECT_EQ(BuildSummary(exporter(), info, c.callerMode, "/home/u/Documents"), c.lines);
}

// A full path is shown as given and a bare name is placed under the documents folder. Fiscal
// number 0 shows as "-". Era display 1 turns 2016-04-01 into 平成 28年, and caller mode ends the
// lines after the period.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryLinesTest,
    ::testing::Values(
        SummaryCase{"FullPath",
                    12,
                    "/work/out/a.xml",
                    false,
                    0,
                    {"【連動元情報】", " 会社名        : 株式会社　東西&商会",
                     " 会計年度      : 12 期", " 会計期間      : 2016年 4月 1日 ～ 2017年 3月31日",
                     "", "【中間ﾌｧｲﾙ】", " /work/out/a.xml"}},
        SummaryCase{"NameOnlyLiesInTheDocuments",
                    3,
                    "a.xml",
                    false,
                    0,
                    {"【連動元情報】", " 会社名        : 株式会社　東西&商会",
                     " 会計年度      : 3 期", " 会計期間      : 2016年 4月 1日 ～ 2017年 3月31日",
                     "", "【中間ﾌｧｲﾙ】", " /home/u/Documents/a.xml"}},
        SummaryCase{"FiscalNumberZero",
                    0,
                    "/a.xml",
                    true,
                    0,
                    {"【連動元情報】", " 会社名        : 株式会社　東西&商会",
                     " 会計年度      : - 期", " 会計期間      : 2016年 4月 1日 ～ 2017年 3月31日"}},
        SummaryCase{
            "CallerModeInTheEraCalendar",
            5,
            "/a.xml",
            true,
            1,
            {"【連動元情報】", " 会社名        : 株式会社　東西&商会", " 会計年度      : 5 期",
             " 会計期間      : 平成 28年 4月 1日 ～ 平成 29年 3月31日"}}),
    test::ParamName());

// BuildSummary overwrites the period slots from info: the start takes StartSlot, and both the end
// and the last take EndSlot, so 1, 2, 3 become 4, 11, 11.
TEST_F(ExporterTest, TheSummaryGivesTheExporterTheWholeYear)
{
    ConnectedDataInfoRec info;
    info.StartSlot = 4;
    info.EndSlot = 11;
    exporter().PeriodStartSlot = 1;
    exporter().PeriodEndSlot = 2;
    exporter().PeriodLastSlot = 3;
    BuildSummary(exporter(), info, true, "/d");
    EXPECT_EQ(exporter().PeriodStartSlot, 4);
    EXPECT_EQ(exporter().PeriodEndSlot, 11);
    EXPECT_EQ(exporter().PeriodLastSlot, 11);
}

// incomeKind is what handOverSelection must derive from dataType and codeType.
struct IncomeKindCase {
    std::string name;
    std::int32_t dataType;
    std::int32_t codeType;
    std::int32_t incomeKind;

    friend void PrintTo(const IncomeKindCase& c, std::ostream* out) { *out << c.name; }
};

class IncomeKindTest : public ExporterTest, public ::testing::WithParamInterface<IncomeKindCase> {};

TEST_P(IncomeKindTest, FollowsTheDataAndCodeKind)
{
    ConnectedDataInfoRec info;
    info.DATATYPE = GetParam().dataType;
    info.CODETYPE = GetParam().codeType;
    // 9 is a value no case expects, so a passing case proves that handOverSelection writes
    // IncomeKind.
    exporter().IncomeKind = 9;
    // The folder text is only a data id here; nothing is read from it.
    handOverSelection(exporter(), info, "/data/0001");
    EXPECT_EQ(exporter().IncomeKind, GetParam().incomeKind);
    EXPECT_EQ(exporter().DataType, GetParam().dataType);
    EXPECT_EQ(exporter().CodeType, GetParam().codeType);
}

// Data types 1 and 3 give income kind 0. With data type 2, code types 1 and 3 give 1, code type 2
// gives 3 and code type 4 gives 4.
INSTANTIATE_TEST_SUITE_P(Kinds, IncomeKindTest,
                         ::testing::Values(IncomeKindCase{"Corporation", 1, 2, 0},
                                           IncomeKindCase{"MedicalCorporation", 3, 1, 0},
                                           IncomeKindCase{"IndividualGeneral", 2, 1, 1},
                                           IncomeKindCase{"IndividualRealEstate", 2, 2, 3},
                                           IncomeKindCase{"IndividualOther", 2, 3, 1},
                                           IncomeKindCase{"IndividualFarming", 2, 4, 4}),
                         test::ParamName());

// The hand-over from real data sets: the company settings as fnGetAccInfo
// reads them reach the exporter.
class HandOverTest : public test::ModuleTest {
protected:
    // The sample site is generated once for the suite because every test only reads it; its folder
    // is made before it and destroyed after it.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 3, 1);
    }
    static void TearDownTestSuite()
    {
        // The site is released before the folder that holds it.
        s_site.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        // The base SetUp runs first, then this test's paths and profile are laid over it.
        test::ModuleTest::SetUp();
        m_environment.set("RENDO_COMMON_APPDATA", (m_work.path() / "common").string());
        m_environment.set("RENDO_REGISTRY_FILE", (m_work.path() / "registry.ini").string());
        FillDefaultProfile(ApplicationProfile());
    }

    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    rendo::test::TemporaryFolder m_work;
    test::ScopedEnvironment m_environment;
};

std::unique_ptr<rendo::test::TemporaryFolder> HandOverTest::s_folder;
std::unique_ptr<test::SampleSite> HandOverTest::s_site;

TEST_F(HandOverTest, GivesTheExporterTheConnectedCompany)
{
    // 2: a company whose year starts in October; 3: a medical corporation.
    for (int number : {1, 2, 3}) {
        SCOPED_TRACE(number);
        const std::string folder = s_site->layout().dataFolder(number);
        // Connect, read the info, then disconnect before the hand-over, so handOverSelection works
        // from the info and folder alone with no open data set.
        ASSERT_TRUE(DM().fnAccDatConnected("", folder, false));
        ConnectedDataInfoRec info;
        ASSERT_TRUE(fnGetAccInfo(DM(), info));
        DM().AccDatDisconnect(folder, false, false);

        THojinZeiGenkaDataExport exporter("", 0);
        handOverSelection(exporter, info, folder);
        // The expected settings are generated again from the same seed, so they match what the
        // site was built from.
        const auto company = sample::makeSampleCompany(number, sample::kDefaultSeed);
        EXPECT_EQ(exporter.DataId, folder);
        EXPECT_EQ(exporter.KomonsakiName, company.SHOUGOU);
        EXPECT_EQ(exporter.FiscalNo, company.NENDO);
        EXPECT_EQ(exporter.FiscalStart, company.KISHU);
        EXPECT_EQ(exporter.FiscalEnd, company.KIMATU);
        EXPECT_EQ(exporter.ClosingDay, company.SIME);
        EXPECT_EQ(exporter.DataType, company.DATATYPE);
        EXPECT_EQ(exporter.CodeType, company.CODETYPE);
        // Every sample here gets 0 for both, for an October year as much as for a medical
        // corporation.
        EXPECT_EQ(exporter.IncomeKind, 0);
        EXPECT_EQ(exporter.AccumulateMethod, 0);
        // Data sets that start with their year: the whole year, first
        // month to the closing slot of the twelfth.
        EXPECT_EQ(exporter.PeriodStartSlot, 0);
        EXPECT_EQ(exporter.PeriodEndSlot, 15);
        EXPECT_EQ(exporter.PeriodLastSlot, 15);
    }
    // These two checks confirm the samples really have the properties the loop's comment claims,
    // so the loop covers an October year and a medical corporation.
    EXPECT_EQ(sample::makeSampleCompany(2, sample::kDefaultSeed).KISHU.ymd().month, 10);
    EXPECT_EQ(sample::makeSampleCompany(3, sample::kDefaultSeed).DATATYPE, 3);
}

}  // namespace
}  // namespace rendo
