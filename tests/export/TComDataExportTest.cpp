/*
 * Tests TComDataExport, the base of exporters that write an XML report with SYSTEM and BASIC
 * sections, through a subclass whose ExportData does nothing. Each test runs in its own temporary
 * folder, with environment variables pointing both the common data folder and an INI file that
 * stands in for the registry into it. The global application profile is filled with defaults and
 * restored afterwards. Construction reads the program's identity from the registry file and the
 * link state from a CP932 settings file, Solteza.ini, and an exporter going out of scope writes
 * that state back. Warnings go to a recorder, and WriteHeaderNode and WriteBasicNode are checked
 * against the exact Shift_JIS bytes expected.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/Cp932.h"
#include "common/IniFile.h"
#include "export/EDataExportError.h"
#include "export/TComDataExport.h"
#include "export/XmlSaveDoc.h"
#include "platform/Paths.h"
#include "support/Dates.h"
#include "support/FileText.h"
#include "support/MessageRecorder.h"
#include "support/ParamName.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

// Minimal concrete exporter: ExportData is left empty, so the tests exercise only what the base
// does on construction, on destruction and in its header and basic writers.
class TestExport final : public TComDataExport {
public:
    using TComDataExport::TComDataExport;
    void ExportData(TXmlSaveDoc&) override {}
};

// One registry key path with its name/value pairs, written into the INI file that stands in for
// the registry.
struct RegistryKey {
    std::string path;
    std::vector<std::pair<std::string, std::string>> values;
};

using rendo::test::ymd;

// A private machine, common folder and profile for every test.
class ComDataExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The profile is copied before the defaults are filled in, so TearDown can put it back and
        // no test's profile changes reach the next test.
        m_savedProfile = ApplicationProfile();
        FillDefaultProfile(ApplicationProfile());
        m_environment.set("RENDO_COMMON_APPDATA", m_folder / "common");
        m_environment.set("RENDO_REGISTRY_FILE", m_folder / "registry.ini");
        writeRegistry({{"SOFTWARE\\VANTOR\\rididodorir08",
                        {{"Product", "ノルデン財務"}, {"Version", "8.1.0"}}}});
    }
    void TearDown() override { ApplicationProfile() = m_savedProfile; }

    // Removing the file first replaces the registry wholesale, so the key written in SetUp does
    // not mix with a test's own keys.
    void writeRegistry(const std::vector<RegistryKey>& keys)
    {
        std::filesystem::remove(m_folder / "registry.ini");
        IniFile registry(m_folder / "registry.ini");
        for (const RegistryKey& key : keys) {
            for (const auto& [name, value] : key.values) {
                ASSERT_TRUE(registry.writeString(key.path, name, value));
            }
        }
        // The flush is what writes the file; its error string is appended to the failure message.
        ASSERT_TRUE(registry.flush()) << registry.errorString();
    }

    std::string homeFolder() const { return m_folder / "common/vantor/rididodorir"; }
    std::string iniFile() const { return homeFolder() + "/ini/Solteza.ini"; }

    // Prepares an existing settings file so that construction has link state to read: data name,
    // client name and a saved export path in section RENKETUNOUZEI_G.
    void writeLinkState(const std::string& exportFile)
    {
        std::filesystem::create_directories(homeFolder() + "/ini");
        IniFile ini(iniFile());
        ini.writeString("RENKETUNOUZEI_G", "DATA", "D1");
        ini.writeString("RENKETUNOUZEI_G", "KOMONSAKI", "株式会社ソルテ");
        ini.writeString("RENKETUNOUZEI_G", "EXPORTFILE", exportFile);
        ASSERT_TRUE(ini.flush()) << ini.errorString();
    }

    test::TemporaryFolder m_folder;
    test::ScopedEnvironment m_environment;
    test::MessageRecorder m_messages;
    // Copy of the global profile taken in SetUp and restored in TearDown.
    TAppInfoRec m_savedProfile;
};

TEST_F(ComDataExportTest, FoldersAndIdentity)
{
    TestExport exporter("/out/file.xml", 0);

    const std::string exeName =
        std::filesystem::path(platform::executablePath()).filename().string();
    // Only ASCII letters are raised, and other bytes are left as they are, which is the form
    // ExeName is expected to take.
    std::string upper = exeName;
    for (char& c : upper) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    EXPECT_EQ(exporter.ExeName, upper);
    EXPECT_EQ(exporter.ExeDir, platform::executableFolder());
    // ExeDrive is expected to be the filesystem root '/'.
    EXPECT_EQ(exporter.ExeDrive, "/");
    EXPECT_EQ(exporter.HomeFolder, homeFolder());
    EXPECT_EQ(exporter.IniFolder, homeFolder() + "/ini");
    // Construction creates the ini folder when it is missing.
    EXPECT_TRUE(std::filesystem::is_directory(exporter.IniFolder));
    EXPECT_EQ(exporter.linkStateFile(), iniFile());

    EXPECT_EQ(exporter.ProgramName, "ノルデン財務");
    EXPECT_EQ(exporter.ProgramVer, "8.1.0");
    // MinProgramVer and ConnectedProgramVer stay 8.0.0 while the registry reports 8.1.0, so they
    // are not taken from the registry.
    EXPECT_EQ(exporter.MinProgramVer, "8.0.0");
    EXPECT_EQ(exporter.Caption,
              "連結納税のソルテ（平成25年度版 以降） from ノルデン財務（減価償却）");
    EXPECT_EQ(exporter.TargetName, "連結納税のソルテ（減価償却）");
    EXPECT_EQ(exporter.VariantCode, "RC_G");
    EXPECT_EQ(exporter.GyoumuPrefix, "RC25");
    EXPECT_EQ(exporter.FormatVersion, 1);
    EXPECT_EQ(exporter.ConnectedProgramVer, "8.0.0");
    EXPECT_EQ(exporter.DataKind, 1);
    EXPECT_EQ(exporter.RequiredDataVerMajor, "8");
    EXPECT_EQ(exporter.ClosingDay, 99);
    EXPECT_EQ(exporter.KomonsakiName, "");
    EXPECT_EQ(exporter.ExportFile, "") << "no settings file: EXPORTFILE reads empty";
}

TEST_F(ComDataExportTest, HomeDirWithTrailingBackslashAndCommonFolderWithTrailingSlash)
{
    // Backslashes in HomeDir become path separators, and trailing separators on both HomeDir and
    // the common folder are dropped, so no doubled slash appears in the folders.
    ApplicationProfile().HomeDir = "acme\\books\\";
    m_environment.set("RENDO_COMMON_APPDATA", m_folder / "shared/");
    TestExport exporter("", 0);
    EXPECT_EQ(exporter.HomeFolder, m_folder / "shared/acme/books");
    EXPECT_EQ(exporter.IniFolder, m_folder / "shared/acme/books/ini");
    EXPECT_TRUE(std::filesystem::is_directory(exporter.IniFolder));
}

// exportFile is the value chosen at construction; exportFileOnDisk is EXPORTFILE in the settings
// file after the exporter, whose ExportFile was changed to /changed/file.xml, has gone out of
// scope.
struct CallerCase {
    std::string name;
    std::int32_t callerParam;
    std::int32_t functionId;
    std::string exportFile;        // after construction
    std::string exportFileOnDisk;  // after destruction

    friend void PrintTo(const CallerCase& c, std::ostream* out) { *out << c.name; }
};

class CallerParamTest : public ComDataExportTest, public testing::WithParamInterface<CallerCase> {};

// Caller 0 maps to function 1, takes the saved path from the settings file and later saves the
// changed ExportFile; caller 3 keeps function 3, takes the path argument and leaves the saved path
// on disk as it was.
TEST_P(CallerParamTest, DecidesFunctionIdAndWhereTheOutputPathComesFrom)
{
    const CallerCase& c = GetParam();
    writeLinkState("/saved/file.xml");
    {
        TestExport exporter("/argument/file.xml", c.callerParam);
        EXPECT_EQ(exporter.FunctionId, c.functionId);
        EXPECT_EQ(exporter.ExportFile, c.exportFile);
        EXPECT_EQ(exporter.DataName, "D1");
        EXPECT_EQ(exporter.KomonsakiName, "株式会社ソルテ");

        // The FUNCTIONID that WriteHeaderNode writes must be the value chosen at construction.
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        exporter.WriteHeaderNode(doc);
        EXPECT_NE(
            doc.SaveToBytes().find("<FUNCTIONID>" + std::to_string(c.functionId) + "</FUNCTIONID>"),
            std::string::npos);
        // Changed while the exporter is alive, so what the destructor saves decides what ends up
        // on disk.
        exporter.ExportFile = "/changed/file.xml";
    }
    EXPECT_EQ(IniFile(iniFile()).readString("RENKETUNOUZEI_G", "EXPORTFILE"), c.exportFileOnDisk);
    EXPECT_TRUE(m_messages.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Start, CallerParamTest,
    testing::Values(CallerCase{"fromDesktop", 0, 1, "/saved/file.xml", "/changed/file.xml"},
                    CallerCase{"byTaxProgram", 3, 3, "/argument/file.xml", "/saved/file.xml"}),
    test::ParamName());

// Values saved on destruction must come back unchanged in a new exporter, including non-ASCII text
// and an ampersand.
TEST_F(ComDataExportTest, LinkStateRoundTripsThroughACp932File)
{
    {
        TestExport exporter("", 0);
        exporter.DataName = "データ";
        exporter.KomonsakiName = "㈱ソルテ & Co";
        exporter.ExportFile = "/home/u/連動.xml";
    }
    const std::string bytes = test::fileText(iniFile());
    // The settings file uses CRLF line ends and CP932 bytes, so the expected line is converted
    // from UTF-8 before searching.
    EXPECT_NE(bytes.find("[RENKETUNOUZEI_G]\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(cp932::fromUtf8("KOMONSAKI=㈱ソルテ & Co\r\n")), std::string::npos);

    TestExport again("", 0);
    EXPECT_EQ(again.DataName, "データ");
    EXPECT_EQ(again.KomonsakiName, "㈱ソルテ & Co");
    EXPECT_EQ(again.ExportFile, "/home/u/連動.xml");
    EXPECT_TRUE(m_messages.shown().empty());
}

// A client name with a line break cannot be stored: the settings file keeps
// all its old values and the warning says which value was refused.
TEST_F(ComDataExportTest, ALineBreakInAValueLeavesTheSettingsFileAsItWas)
{
    {
        TestExport exporter("", 0);
        exporter.DataName = "データ";
        exporter.KomonsakiName = "山田商事";
        exporter.ExportFile = "/home/u/old.xml";
    }
    // Snapshot of the file after a successful save, to compare with after the refused one.
    const std::string before = test::fileText(iniFile());
    {
        TestExport exporter("", 0);
        exporter.ExportFile = "/home/u/new.xml";
        // ExportFile was changed as well, but because the whole save is refused neither new value
        // reaches the file.
        exporter.KomonsakiName = "山田\r\n商事";
    }
    EXPECT_EQ(test::fileText(iniFile()), before);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Warning);
    // The warning joins the failure line, the file path and the reason, separated by bare CR
    // characters.
    EXPECT_EQ(m_messages.shown()[0].text,
              "連動設定ファイル(Solteza.ini)を保存できませんでした。\r" + iniFile() +
                  "\r設定ファイルの [RENKETUNOUZEI_G] KOMONSAKI に改行を含む値は書き込めません。");
}

// A regular file where the common folder should be: neither root nor anyone
// else can create the settings folder below it.
TEST_F(ComDataExportTest, UnwritableSettingsFolderWarnsOnceAndNeverThrows)
{
    // blocker is a regular file, so no folder below blocker/common can be created.
    m_folder.write("blocker", "a file");
    m_environment.set("RENDO_COMMON_APPDATA", m_folder / "blocker/common");
    std::string expectedFile;
    // Whatever construction and the explicit save reported is cleared inside the block, so the
    // single warning counted afterwards comes from the save in the destructor; none of the steps
    // may throw.
    EXPECT_NO_THROW({
        TestExport exporter("/out.xml", 0);
        expectedFile = exporter.linkStateFile();
        EXPECT_FALSE(exporter.SaveLinkState());
        m_messages.clear();
    });
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Warning);
    // With no specific reason, the text is only the failure line and the file path.
    EXPECT_EQ(m_messages.shown()[0].text,
              "連動設定ファイル(Solteza.ini)を保存できませんでした。\r" + expectedFile);
}

// Keys to write and the Product value the exporter is expected to read; an empty product means no
// usable value.
struct RegistryCase {
    std::string name;
    std::vector<RegistryKey> keys;
    std::string product;

    friend void PrintTo(const RegistryCase& c, std::ostream* out) { *out << c.name; }
};

class RegistryTest : public ComDataExportTest, public testing::WithParamInterface<RegistryCase> {};

// ProgramName read at construction and a direct ReadProductRegistryValue for version 8 must agree.
TEST_P(RegistryTest, ProductComesFromTheLastMatchingSubKey)
{
    writeRegistry(GetParam().keys);
    TestExport exporter("", 0);
    EXPECT_EQ(exporter.ProgramName, GetParam().product);
    EXPECT_EQ(exporter.ReadProductRegistryValue(8, "Product"), GetParam().product);
}

// A sub-key counts when it sits directly below the vendor key and its name contains the product
// name with a two-digit version, compared without case, whatever comes before or after it. When
// several match, the last one is used even if it lacks Product, which then reads empty.
INSTANTIATE_TEST_SUITE_P(
    Keys, RegistryTest,
    testing::Values(
        RegistryCase{"twoMatchesLastWins",
                     {{"SOFTWARE\\VANTOR\\rididodorir08", {{"Product", "first"}}},
                      {"SOFTWARE\\VANTOR\\other", {{"Product", "other"}}},
                      {"SOFTWARE\\VANTOR\\RididodorIR08sp", {{"Product", "second"}}}},
                     "second"},
        RegistryCase{"lastMatchWithoutTheValue",
                     {{"SOFTWARE\\VANTOR\\rididodorir08", {{"Product", "first"}}},
                      {"SOFTWARE\\VANTOR\\xrididodorir08", {{"Version", "8.0.0"}}}},
                     ""},
        RegistryCase{"otherVersionOnly",
                     {{"SOFTWARE\\VANTOR\\rididodorir07", {{"Product", "seven"}}},
                      {"SOFTWARE\\VANTOR\\rididodorir8", {{"Product", "one digit"}}}},
                     ""},
        RegistryCase{"matchOnlyDeeperDown",
                     {{"SOFTWARE\\VANTOR\\apps\\rididodorir08", {{"Product", "deep"}}}},
                     ""},
        RegistryCase{"noProductKey", {{"SOFTWARE\\OTHER\\rididodorir08", {{"Product", "x"}}}}, ""}),
    test::ParamName());

TEST_F(ComDataExportTest, MissingRegistryFileGivesEmptyValues)
{
    // Without a registry file the name and version read empty, and the caption keeps its fixed
    // parts around the missing name.
    m_environment.set("RENDO_REGISTRY_FILE", m_folder / "none.ini");
    TestExport exporter("", 0);
    EXPECT_EQ(exporter.ProgramName, "");
    EXPECT_EQ(exporter.ProgramVer, "");
    EXPECT_EQ(exporter.Caption, "連結納税のソルテ（平成25年度版 以降） from （減価償却）");
}

TEST_F(ComDataExportTest, HeadOfTheFile)
{
    TestExport exporter("", 0);
    exporter.KomonsakiName = "A&B商事";
    exporter.FiscalStart = ymd(2016, 4, 1);
    exporter.FiscalEnd = ymd(2017, 3, 31);
    // SaveToBytes returns CP932 bytes, so the expected UTF-8 text is converted before comparing.
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    exporter.WriteHeaderNode(doc);
    exporter.WriteBasicNode(doc);

    // With the default profile the header carries prefix RC25, format version 1 and function 1;
    // BASIC for RC25 writes the fiscal dates as yyyymmdd, followed by a fixed PATTERN block.
    EXPECT_EQ(
        doc.SaveToBytes(),
        cp932::fromUtf8(
            "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
            "<REPORT><SYSTEM><GYOUMUPREFIX>RC25</GYOUMUPREFIX><VERSION>1</VERSION>"
            "<FUNCTIONID>1</FUNCTIONID><CONNECTEDPROGRAMVER>8.0.0</CONNECTEDPROGRAMVER>"
            "<PROGRAMNAME>ノルデン財務</PROGRAMNAME><PROGRAMVER>8.1.0</PROGRAMVER></SYSTEM>"
            "<BASIC><KOMONSAKINAME>A&amp;amp;B商事</KOMONSAKINAME>"
            "<JIGYOUNENDOFROM>20160401</JIGYOUNENDOFROM><JIGYOUNENDOTO>20170331</JIGYOUNENDOTO>"
            "<PATTERN><BS><CA><Doubtful>A2</Doubtful></CA><PPE><DepImp>B6</DepImp></PPE>"
            "<IOA><Doubtful>C2</Doubtful><DepImp>D6</DepImp></IOA></BS>"
            "<PL><Sales>E3</Sales><Cos>F1</Cos><Sga>G1</Sga></PL></PATTERN></BASIC>"
            "</REPORT>\r\n"));
}

// Inputs copied onto the exporter before WriteBasicNode; the defaults give function 1, zero for
// every code and client K.
struct BasicCase {
    std::string name;
    std::string prefix;
    std::int32_t functionId = 1;
    std::int32_t dataType = 0;
    std::int32_t simplifiedTax = 0;
    std::int32_t accumulateMethod = 0;
    std::int32_t incomeKind = 0;
    std::int32_t roundingKind = 0;
    std::string client = "K";
    // The BASIC element as the file holds it.
    std::string basic;

    friend void PrintTo(const BasicCase& c, std::ostream* out) { *out << c.name; }
};

// The fiscal-year pair that every prefix writes, for the start and end dates the tests set.
constexpr std::string_view kYear =
    "<JIGYOUNENDOFROM>20160401</JIGYOUNENDOFROM><JIGYOUNENDOTO>20170331</JIGYOUNENDOTO>";
constexpr std::string_view kPattern =
    "<PATTERN><BS><CA><Doubtful>A2</Doubtful></CA><PPE><DepImp>B6</DepImp></PPE>"
    "<IOA><Doubtful>C2</Doubtful><DepImp>D6</DepImp></IOA></BS>"
    "<PL><Sales>E3</Sales><Cos>F1</Cos><Sga>G1</Sga></PL></PATTERN>";

// Wraps a body after the client element; the default client element matches BasicCase's default
// client K.
std::string basicOf(std::string_view inner,
                    std::string_view client = "<KOMONSAKINAME>K</KOMONSAKINAME>")
{
    return "<BASIC>" + std::string(client) + std::string(inner) + "</BASIC>";
}

// Builds the consumption-tax body: the fiscal year, then five code elements, each written as a
// self-closing element when its code is empty.
std::string consumption(std::string_view kind, std::string_view tax, std::string_view transitional,
                        std::string_view sales, std::string_view purchases)
{
    auto element = [](std::string_view name, std::string_view text) {
        const std::string n(name);
        return text.empty() ? "<" + n + "/>" : "<" + n + ">" + std::string(text) + "</" + n + ">";
    };
    return std::string(kYear) + element("HOUJINKOJINKUBUN", kind) + element("KAZEIKUBUN", tax) +
           element("KEIKASHOCHIKAZEISHISAN", transitional) + element("URIAGEZEIGAKUKEISAN", sales) +
           element("SHIIREZEIGAKUKEISAN", purchases);
}

// Body for the rounding variant: the fiscal year followed by a single HASUU_SYOUKYAKU code.
std::string incomeRounding(std::string_view code)
{
    return std::string(kYear) + "<HASUU_SYOUKYAKU>" + std::string(code) + "</HASUU_SYOUKYAKU>";
}

// Expected BASIC for each prefix: RC25 and HJ21 add PATTERN, the other HJ and UG prefixes write
// only the year, the SY prefixes turn their inputs into codes, and ST14 chooses its body by
// function id.
std::vector<BasicCase> basicCases()
{
    std::vector<BasicCase> cases;
    auto add = [&](BasicCase c) { cases.push_back(std::move(c)); };
    add({.name = "RC25",
         .prefix = "RC25",
         .basic = basicOf(std::string(kYear) + std::string(kPattern))});
    // An empty client is written as a self-closing KOMONSAKINAME element.
    add({.name = "RC25emptyClient",
         .prefix = "RC25",
         .client = "",
         .basic = basicOf(std::string(kYear) + std::string(kPattern), "<KOMONSAKINAME/>")});
    add({.name = "HJ21",
         .prefix = "HJ21",
         .basic = basicOf(std::string(kYear) + std::string(kPattern))});
    for (const char* prefix : {"HJ13", "HJ16", "HJ18", "HJ19", "UG13", "UG16"}) {
        add({.name = prefix, .prefix = prefix, .basic = basicOf(kYear)});
    }
    // dataType 2 gives HOUJINKOJINKUBUN 2, while the SY26 cases with dataType 1 or 0 give 1.
    add({.name = "SY13individualAccumulated",
         .prefix = "SY13",
         .dataType = 2,
         .accumulateMethod = 1,
         .basic = basicOf(consumption("2", "1", "2", "2", "2"))});
    // Compared with SY26general, simplifiedTax 1 turns KAZEIKUBUN to 2 and empties
    // SHIIREZEIGAKUKEISAN, and accumulateMethod 1 turns URIAGEZEIGAKUKEISAN to 2.
    add({.name = "SY26simplified",
         .prefix = "SY26",
         .dataType = 1,
         .simplifiedTax = 1,
         .accumulateMethod = 1,
         .basic = basicOf(consumption("1", "2", "1", "2", ""))});
    add({.name = "SY26general",
         .prefix = "SY26",
         .basic = basicOf(consumption("1", "1", "1", "1", "1"))});
    // Functions 1 and 3 write AOSIROKUBUN before the year and the income kind after it.
    for (std::int32_t function : {1, 3}) {
        add({.name = "ST14function" + std::to_string(function),
             .prefix = "ST14",
             .functionId = function,
             .incomeKind = 3,
             .basic = basicOf("<AOSIROKUBUN>1</AOSIROKUBUN>" + std::string(kYear) +
                              "<SYOTOKUSYURUI>3</SYOTOKUSYURUI>")});
    }
    // Functions 2 and 4 write only the rounding code: roundingKind 0 gives 1, 1 gives 3, 2 gives
    // 2, and any other value, here 7, gives 1.
    add({.name = "ST14rounding0",
         .prefix = "ST14",
         .functionId = 2,
         .roundingKind = 0,
         .basic = basicOf(incomeRounding("1"))});
    add({.name = "ST14rounding1",
         .prefix = "ST14",
         .functionId = 4,
         .roundingKind = 1,
         .basic = basicOf(incomeRounding("3"))});
    add({.name = "ST14rounding2",
         .prefix = "ST14",
         .functionId = 2,
         .roundingKind = 2,
         .basic = basicOf(incomeRounding("2"))});
    add({.name = "ST14roundingOther",
         .prefix = "ST14",
         .functionId = 4,
         .roundingKind = 7,
         .basic = basicOf(incomeRounding("1"))});
    return cases;
}

class BasicNodeTest : public ComDataExportTest, public testing::WithParamInterface<BasicCase> {};

TEST_P(BasicNodeTest, ElementsFollowThePrefix)
{
    const BasicCase& c = GetParam();
    TestExport exporter("", 0);
    // Fields are set after construction, overriding whatever the profile and the settings file
    // supplied.
    exporter.GyoumuPrefix = c.prefix;
    exporter.FunctionId = c.functionId;
    exporter.DataType = c.dataType;
    exporter.SimplifiedTax = c.simplifiedTax;
    exporter.AccumulateMethod = c.accumulateMethod;
    exporter.IncomeKind = c.incomeKind;
    exporter.RoundingKind = c.roundingKind;
    exporter.KomonsakiName = c.client;
    exporter.FiscalStart = ymd(2016, 4, 1);
    exporter.FiscalEnd = ymd(2017, 3, 31);

    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    // WriteBasicNode is called without WriteHeaderNode, so the root and an empty SYSTEM are added
    // by hand for BASIC to follow.
    doc.AddRootNode("REPORT", "");
    doc.AddNode(XmlNode(), "SYSTEM", "", "");
    exporter.WriteBasicNode(doc);
    // Compared as raw bytes without conversion, which works because every case uses ASCII text
    // only.
    EXPECT_EQ(doc.SaveToBytes(),
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<REPORT><SYSTEM/>" + c.basic +
                  "</REPORT>\r\n");
}

INSTANTIATE_TEST_SUITE_P(Prefixes, BasicNodeTest, testing::ValuesIn(basicCases()),
                         test::ParamName());

TEST_F(ComDataExportTest, PrefixOutsideTheTableIsRefused)
{
    struct Case {
        std::string prefix;
        std::int32_t functionId;
    };
    // An unknown prefix, a prefix in the wrong case, an empty prefix, and ST14 with a function
    // outside 1 to 4 are each refused.
    for (const Case& c :
         {Case{"XX99", 1}, Case{"rc25", 1}, Case{"", 1}, Case{"ST14", 5}, Case{"ST14", 0}}) {
        SCOPED_TRACE(c.prefix + " " + std::to_string(c.functionId));
        TestExport exporter("", 0);
        exporter.GyoumuPrefix = c.prefix;
        exporter.FunctionId = c.functionId;
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        exporter.WriteHeaderNode(doc);
        try {
            exporter.WriteBasicNode(doc);
            ADD_FAILURE() << "no exception";
        } catch (const EDataExportError& error) {
            // Every refusal raises EDataExportError with the same message and detail, marked as an
            // error rather than a notice.
            EXPECT_EQ(static_cast<int>(error.Code()), 256);
            EXPECT_STREQ(error.what(), "業務Prefixが条件に加えられていません。");
            EXPECT_EQ(error.Detail(), "SetBasicNode(BASICﾉｰﾄﾞを作成)");
            EXPECT_FALSE(error.isNotice());
        }
    }
}

// The client name goes into the file as it is: a control character XML
// cannot carry refuses the run before BASIC is begun; TAB, CR and LF are
// written as before.
TEST_F(ComDataExportTest, ClientNameWithAControlCharacterIsRefused)
{
    struct Case {
        std::string name;
        std::string client;
        std::string stored;  // empty: refused
    };
    // The NUL case needs the explicit length 13 (6 bytes per two-character word plus the NUL) so
    // the text after the NUL is kept. For line ends, CR is expected as &#13; while LF stays
    // literal.
    const Case cases[] = {
        {"unitSeparator", "山田\x1F商事", ""},           {"startOfHeading", "\x01山田商事", ""},
        {"nul", std::string("山田\0商事", 13), ""},      {"tab", "山田\t商事", "山田\t商事"},
        {"lineEnds", "山田\r\n商事", "山田&#13;\n商事"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestExport exporter("", 0);
        exporter.KomonsakiName = c.client;
        exporter.FiscalStart = ymd(2016, 4, 1);
        exporter.FiscalEnd = ymd(2017, 3, 31);
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        doc.AddRootNode("REPORT", "");
        if (!c.stored.empty()) {
            exporter.WriteBasicNode(doc);
            // Accepted names are searched in the saved bytes after converting them back to UTF-8.
            const std::string bytes = cp932::toUtf8(doc.SaveToBytes());
            EXPECT_NE(bytes.find("<KOMONSAKINAME>" + c.stored + "</KOMONSAKINAME>"),
                      std::string::npos)
                << bytes;
            continue;
        }
        try {
            exporter.WriteBasicNode(doc);
            ADD_FAILURE() << "no exception";
        } catch (const EDataExportError& error) {
            EXPECT_EQ(error.Code(), EDataExportError::ErrorCode::UnwritableText);
            EXPECT_STREQ(error.what(),
                         "顧問先名（会社名）に使用できない制御文字が含まれています。");
            EXPECT_EQ(error.Detail(), "会社情報の商号を確認してください。");
            EXPECT_FALSE(error.isNotice());
        }
        // After a refusal the document still holds only the empty root, so no part of BASIC was
        // added before the check.
        EXPECT_EQ(doc.SaveToBytes(),
                  "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<REPORT/>\r\n");
    }
}

}  // namespace
}  // namespace rendo
