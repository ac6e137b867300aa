/*
 * Tests LoadApplicationProfile, which reads AppInfo.ini from the folder of a given executable
 * path, and the helpers that publish the profile. Each fixture test writes a CP932 file into a
 * temporary folder and compares the whole record. A return of 0 leaves the record as it was, -10
 * marks a file that exists but cannot be read, and 1 means the file was loaded: as the built-in
 * standard values when no OEM is named, or from the file's own entries for an OEM edition.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/Cp932.h"
#include "common/IniFile.h"
#include "support/ParamName.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

TAppInfoRec defaultProfile()
{
    TAppInfoRec profile;
    FillDefaultProfile(profile);
    return profile;
}

// A record no loader would produce, to see what a load leaves alone.
TAppInfoRec sentinelProfile()
{
    TAppInfoRec profile;
    profile.OEM = "sentinel";
    profile.DataFile = "sentinel.fdb";
    profile.DataListCnt = -1;
    return profile;
}

std::string executableFolder()
{
    // Follows the Linux /proc link to find the folder this test binary runs from.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

class ApplicationProfileTest : public ::testing::Test {
protected:
    // Only a path: the loader looks in the folder beside it, so the program file itself need not
    // exist.
    std::string executable() const { return m_folder / "rendo-wizard"; }
    void writeProfile(const std::string& utf8Text) const
    {
        // Converted to CP932 because the loader reads that encoding, as the build test checks for
        // the installed file.
        m_folder.write("AppInfo.ini", cp932::fromUtf8(utf8Text));
    }

    test::TemporaryFolder m_folder;
};

TEST_F(ApplicationProfileTest, DefaultsAreThoseOfTheStandardEdition)
{
    const TAppInfoRec profile = defaultProfile();
    EXPECT_EQ(profile.OEM, "-");
    EXPECT_EQ(profile.RegKey, "\\SOFTWARE\\VANTOR");
    EXPECT_EQ(profile.AppTitle, "ノルデン財務");
    EXPECT_EQ(profile.ZaimuRegKey, "RIDIDODORIR");
    EXPECT_EQ(profile.ServerDir, "\\rididodorir\\data");
    EXPECT_EQ(profile.DataInitFile, "acc%d.gbk");
    EXPECT_EQ(profile.DataListCnt, 120);
    EXPECT_EQ(profile.EChoboWriteDirFmt, "ndz%.2dcd");
    EXPECT_EQ(profile.DataCon03, "通信設定");
}

TEST_F(ApplicationProfileTest, MissingFileLeavesTheRecordUntouched)
{
    TAppInfoRec profile = sentinelProfile();
    // No file gives 0, and the record passed in is not touched, not even reset to defaults.
    EXPECT_EQ(LoadApplicationProfile(executable(), profile), 0);
    EXPECT_EQ(profile, sentinelProfile());
}

TEST_F(ApplicationProfileTest, UnreadableFileIsAnError)
{
    // A directory under the profile's name exists but cannot be read as a file.
    std::filesystem::create_directory(m_folder / "AppInfo.ini");
    TAppInfoRec profile = sentinelProfile();
    EXPECT_EQ(LoadApplicationProfile(executable(), profile), -10);
}

struct StandardCase {
    std::string name;
    std::string text;
};

void PrintTo(const StandardCase& c, std::ostream* os)
{
    *os << c.name;
}

class StandardEditionTest : public ApplicationProfileTest,
                            public ::testing::WithParamInterface<StandardCase> {};

TEST_P(StandardEditionTest, UsesTheBuiltInValuesWhateverElseTheFileHolds)
{
    writeProfile(GetParam().text);
    TAppInfoRec profile = sentinelProfile();
    EXPECT_EQ(LoadApplicationProfile(executable(), profile), 1);
    EXPECT_EQ(profile, defaultProfile());
}

// Entries that would change the record if they were read, used to show they are ignored when no
// OEM is named.
const std::string kOtherValues =
    "[Zaimu]\nDataFile=other.fdb\nDataListCnt=7\nAppTitle=別製品\n[Menu]\nDataCon=x\n";

// The OEM key counts only in the Application section; section and key names match regardless of
// case and the value is trimmed, so " - " still means the standard edition.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardEditionTest,
    ::testing::Values(StandardCase{"EmptyFile", ""}, StandardCase{"NoOemKey", kOtherValues},
                      StandardCase{"OemDash", "[Application]\nOEM=-\nSince=1999\n" + kOtherValues},
                      StandardCase{"OemEmpty", "[Application]\nOEM=\n" + kOtherValues},
                      StandardCase{"OemBlankDash", "[application]\noem = - \n" + kOtherValues},
                      StandardCase{"OemInOtherSection", "[Zaimu]\nOEM=XYZ\n"}),
    test::ParamName());

TEST_F(ApplicationProfileTest, OemEditionWithoutItsSectionsGetsEmptyValues)
{
    writeProfile("[Application]\nOEM=XYZ\n");
    TAppInfoRec profile = sentinelProfile();
    EXPECT_EQ(LoadApplicationProfile(executable(), profile), 1);
    // Every field the file lacks becomes empty or zero, except DataListCnt, which falls back to
    // 120.
    TAppInfoRec expected;
    expected.OEM = "XYZ";
    expected.DataListCnt = 120;
    EXPECT_EQ(profile, expected);
}

TEST_F(ApplicationProfileTest, OemNumbersThatAreNoNumbersFallBack)
{
    writeProfile(
        "[Application]\nOEM=XYZ\nVerMajorDiff=abc\nVerMinorDiff=2\nVerRevDiff=\n"
        "[Zaimu]\nDataListCnt=abc\n");
    TAppInfoRec profile;
    ASSERT_EQ(LoadApplicationProfile(executable(), profile), 1);
    // A non-numeric or empty version difference reads as 0, while a bad DataListCnt takes 120, as
    // a missing one does.
    EXPECT_EQ(profile.VerMajorDiff, 0);
    EXPECT_EQ(profile.VerMinorDiff, 2);
    EXPECT_EQ(profile.VerRevDiff, 0);
    EXPECT_EQ(profile.DataListCnt, 120);
}

TEST_F(ApplicationProfileTest, OemEditionReadsEveryEntry)
{
    // CRLF line ends and a leading ';' comment line are accepted, and VerRevDiff=$10 reads as
    // hexadecimal, 16.
    writeProfile(
        "; OEM edition\r\n"
        "[Application]\r\nOEM=MeridiaData\r\nSince=2012-2024\r\nRegKey=\\SOFTWARE\\MERIDIA\r\n"
        "VerMajorDiff=1\r\nVerMinorDiff=-2\r\nVerRevDiff=$10\r\nVerTest=T\r\n"
        "[Zaimu]\r\nAppName=mdzaimu\r\nAppTitle=メリディア会計\r\nAppTitle_CL=事務所版\r\n"
        "RegKey=MERIDIAKAIKEI\r\nHomeDir=meridia\\kaikei\r\nShareDir=kaikei\r\n"
        "ServerDir=\\kaikei\\data\r\nServerTempDir=\\kaikei\\temp\r\nDataDefFile=mddef.fdb\r\n"
        "DataFile=md.fdb\r\nDataBackupFile=md.fbk\r\nDataInitFile=md%d.gbk\r\n"
        "DataIniFile=md.ini\r\nDataListCnt=200\r\n"
        "[EChobo]\r\nAppTitle=電子帳簿保存\r\nDataDir=mdview\r\nWriteDirFmt=md%.2d\r\n"
        "[Menu]\r\nDataCon=通信\r\nDataCon01=送る\r\nDataCon02=受ける\r\nDataCon03=設定する\r\n");
    TAppInfoRec profile;
    ASSERT_EQ(LoadApplicationProfile(executable(), profile), 1);
    // Aggregate initialisation goes in field order, so this list follows the declaration of
    // TAppInfoRec.
    const TAppInfoRec expected{"MeridiaData",
                               "2012-2024",
                               "\\SOFTWARE\\MERIDIA",
                               1,
                               -2,
                               16,
                               "T",
                               "mdzaimu",
                               "メリディア会計",
                               "事務所版",
                               "MERIDIAKAIKEI",
                               "meridia\\kaikei",
                               "kaikei",
                               "\\kaikei\\data",
                               "\\kaikei\\temp",
                               "mddef.fdb",
                               "md.fdb",
                               "md.fbk",
                               "md%d.gbk",
                               "md.ini",
                               200,
                               "電子帳簿保存",
                               "mdview",
                               "md%.2d",
                               "通信",
                               "送る",
                               "受ける",
                               "設定する"};
    EXPECT_EQ(profile, expected);
}

TEST(ApplicationProfileBuildTest, TheInstalledFileIsTheStandardEditionInCp932)
{
    // The build puts AppInfo.ini beside every executable, this test's too.
    const std::string folder = executableFolder();
    // Read as raw bytes so the encoding and line ends can be checked as installed.
    std::ifstream in(folder + "/AppInfo.ini", std::ios::binary);
    ASSERT_TRUE(in) << "no AppInfo.ini in " << folder;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(bytes.find(cp932::fromUtf8("AppTitle=ノルデン財務\r\n")), std::string::npos);
    // Only the first line end is checked: its LF must follow a CR.
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1) << "lines end in CRLF";

    TAppInfoRec profile;
    EXPECT_EQ(LoadApplicationProfile(folder + "/rendo-wizard", profile), 1);
    EXPECT_EQ(profile, defaultProfile());

    // Read as an OEM edition, its entries give the built-in values.
    auto ini = IniFile::fromBytes(bytes);
    // Naming any OEM makes the loader read each entry, so an equal result shows the file repeats
    // the built-in values.
    ini.writeString("Application", "OEM", "Check");
    test::TemporaryFolder copy;
    copy.write("AppInfo.ini", ini.toBytes());
    ASSERT_EQ(LoadApplicationProfile(copy / "rendo-wizard", profile), 1);
    TAppInfoRec expected = defaultProfile();
    expected.OEM = "Check";
    EXPECT_EQ(profile, expected);
}

TEST(PublishProfileTest, PublishesNamesAndInitialDataFiles)
{
    // PublishProfile fills the process-wide settings returned by frameworkNames, so later tests
    // see what the last call left.
    PublishProfile(defaultProfile(), 0);
    const FrameworkSettings& names = frameworkNames();
    EXPECT_EQ(names.Since, "2009-2016");
    EXPECT_EQ(names.HomeDir, "vantor\\rididodorir");
    EXPECT_EQ(names.DataDefFile, "ndaccdef.fdb");
    EXPECT_EQ(names.DataFile, "ndacc.fdb");
    EXPECT_EQ(names.EChoboDataDir, "ndzview");
    EXPECT_EQ(names.DataListCnt, 120);
    // The initial data files come from the DataInitFile pattern filled with 11, 21, 22, 23 and 31.
    EXPECT_EQ(names.DataInitFiles,
              (std::array<std::string, 5>{"acc11.gbk", "acc21.gbk", "acc22.gbk", "acc23.gbk",
                                          "acc31.gbk"}));
}

TEST(PublishProfileTest, OemFlagOneOrTwoTakesTheGreenGrid)
{
    // Only flags 1 and 2 switch the grid colours; the loop ends on 0 so the published settings
    // return to the defaults for other tests.
    for (int flag : {0, 1, 2, 3, -1, 0}) {
        SCOPED_TRACE(flag);
        PublishProfile(defaultProfile(), flag);
        const auto expected = (flag == 1 || flag == 2)
                                  ? std::array<std::uint32_t, 3>{0xF2FFEE, 0xD6FFC8, 0x008000}
                                  : kDefaultGridColors;
        EXPECT_EQ(frameworkNames().GridColors, expected);
    }
}

struct FormatCase {
    std::string name;
    std::string format;
    int number;
    std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormatFileNumberTest : public ::testing::TestWithParam<FormatCase> {};

// Only the first integer conversion is filled, with its flags, width and precision as printf would
// apply them; "%%" becomes "%", and a format with only conversions it does not take, such as %s,
// %*d or an oversized width, comes back unchanged.
TEST_P(FormatFileNumberTest, FillsOneIntegerConversionAndKeepsTheRest)
{
    const auto& c = GetParam();
    EXPECT_EQ(formatFileNumber(c.format, c.number), c.expected);
}

// PrecisionZeroOfZero follows printf: a zero precision prints nothing for 0, which gives ab.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFileNumberTest,
    ::testing::Values(FormatCase{"Plain", "acc%d.gbk", 11, "acc11.gbk"},
                      FormatCase{"NoConversion", "acc.gbk", 11, "acc.gbk"},
                      FormatCase{"Precision", "ndz%.2dcd", 7, "ndz07cd"},
                      FormatCase{"PrecisionWider", "md%.3d", 21, "md021"},
                      FormatCase{"Width", "[%4d]", 31, "[  31]"},
                      FormatCase{"ZeroWidth", "%04d", 22, "0022"},
                      FormatCase{"Left", "%-4d|", 23, "23  |"},
                      FormatCase{"Plus", "%+d", 11, "+11"},
                      FormatCase{"Negative", "%05d", -3, "-0003"},
                      FormatCase{"PrecisionZeroOfZero", "a%.0db", 0, "ab"},
                      FormatCase{"SecondConversionKept", "%d-%d", 11, "11-%d"},
                      FormatCase{"PercentPercent", "%%d%d", 21, "%d21"},
                      FormatCase{"OtherConversionKept", "acc%s%n%x.gbk", 11, "acc%s%n%x.gbk"},
                      FormatCase{"StarKept", "%*d", 11, "%*d"},
                      FormatCase{"HugeWidthKept", "%99999999999d", 11, "%99999999999d"},
                      FormatCase{"TrailingPercent", "acc%", 11, "acc%"},
                      FormatCase{"Japanese", "初期%dデータ", 31, "初期31データ"}),
    test::ParamName());

}  // namespace
}  // namespace rendo
