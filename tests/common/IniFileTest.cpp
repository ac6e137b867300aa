/*
 * Checks IniFile and WriteIniValue. Reading parses raw bytes, CP932 unless a UTF-8 BOM leads, into
 * sections and keys looked up without case, with blanks trimmed and one pair of quotes removed.
 * Editing changes only the lines concerned, writes CP932 with CR LF, and refuses names and values
 * the line format cannot hold. flush saves to disk and keeps the file's mode, owner and symbolic
 * link. When a save fails, or when a write was refused, the file and its folder stay as they were
 * while the change stays in memory, still marked modified.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "common/Cp932.h"
#include "common/IniFile.h"
#include "support/ParamName.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

// The test data is written in UTF-8; this turns it into the CP932 bytes a file on disk holds.
std::string sjis(const std::string& utf8)
{
    return cp932::fromUtf8(utf8);
}

// Reads the whole file in binary, so CR LF and CP932 bytes compare exactly.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted so comparisons do not depend on directory order; used to prove that no temporary file is
// left behind.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- reading ----

struct ReadCase {
    // The raw file bytes, then the section and key asked for.
    std::string name;
    std::string bytes;
    std::string section;
    std::string key;
    std::string expected;  // "<default>" when the key is not found
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

// keyExists must agree with readString: a key exists exactly when the default does not come back,
// so an empty value still counts as present.
TEST_P(IniReadTest, GivesTheValueWindowsWouldGive)
{
    const auto& c = GetParam();
    auto ini = IniFile::fromBytes(c.bytes);
    EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected);
    EXPECT_EQ(ini.keyExists(c.section, c.key), c.expected != "<default>");
}

// Names match without case, the first of duplicate keys or sections wins, a later duplicate
// section is hidden whole, and blanks around names and values are trimmed. One matching pair of
// quotes is removed after trimming. A semicolon comments only at line start, and a line starting
// with '#' is an ordinary key. Lines before any section, without '=', with an empty key or an
// unclosed '[' are skipped. CR, LF and CR LF all end lines. Undecodable bytes become U+FFFD, one
// per byte, and other lines still read. The NUL case passes a length so the string keeps the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    ::testing::Values(
        ReadCase{"Plain", "[S]\r\nK=v\r\n", "S", "K", "v"},
        ReadCase{"SectionCaseIgnored", "[Zaimu]\r\nK=v\r\n", "ZAIMU", "K", "v"},
        ReadCase{"KeyCaseIgnored", "[S]\r\nDataFile=v\r\n", "S", "datafile", "v"},
        ReadCase{"MissingKey", "[S]\r\nK=v\r\n", "S", "X", "<default>"},
        ReadCase{"MissingSection", "[S]\r\nK=v\r\n", "T", "K", "<default>"},
        ReadCase{"KeyOfAnotherSection", "[S]\r\nA=1\r\n[T]\r\nK=v\r\n", "S", "K", "<default>"},
        ReadCase{"EmptyValueIsNotMissing", "[S]\r\nK=\r\n", "S", "K", ""},
        ReadCase{"DuplicateKeyFirstWins", "[S]\r\nK=first\r\nk=second\r\n", "S", "K", "first"},
        ReadCase{"DuplicateSectionFirstWins", "[S]\r\nK=first\r\n[s]\r\nK=second\r\n", "S", "K",
                 "first"},
        ReadCase{"DuplicateSectionHidesItsKeys", "[S]\r\nA=1\r\n[S]\r\nK=v\r\n", "S", "K",
                 "<default>"},
        ReadCase{"BlanksTrimmed", "[S]\r\n \tK \t=  v w \t\r\n", "S", "K", "v w"},
        ReadCase{"BlanksAroundHeader", "  [ S ]  \r\nK=v\r\n", "S", "K", "v"},
        ReadCase{"TextAfterHeaderIgnored", "[S] ; note\r\nK=v\r\n", "S", "K", "v"},
        ReadCase{"DoubleQuotesRemoved", "[S]\r\nK=\"  a b \"\r\n", "S", "K", "  a b "},
        ReadCase{"SingleQuotesRemoved", "[S]\r\nK='x'\r\n", "S", "K", "x"},
        ReadCase{"MixedQuotesKept", "[S]\r\nK=\"x'\r\n", "S", "K", "\"x'"},
        ReadCase{"OnlyOnePairRemoved", "[S]\r\nK=\"\"x\"\"\r\n", "S", "K", "\"x\""},
        ReadCase{"LoneQuoteKept", "[S]\r\nK=\"\r\n", "S", "K", "\""},
        ReadCase{"InnerEqualsKept", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
        ReadCase{"InlineSemicolonIsValue", "[S]\r\nK=a ; b\r\n", "S", "K", "a ; b"},
        ReadCase{"SemicolonCommentIsNoKey", "[S]\r\n;K=v\r\n", "S", ";K", "<default>"},
        ReadCase{"HashStartsAKeyAsOnWindows", "[S]\r\n#K=v\r\n", "S", "#K", "v"},
        ReadCase{"LineBeforeFirstSection", "K=v\r\n[S]\r\n", "S", "K", "<default>"},
        ReadCase{"LineWithoutEqualsIgnored", "[S]\r\nK\r\nK=v\r\n", "S", "K", "v"},
        ReadCase{"OpenBracketLineIsNoSection", "[S]\r\n[T\r\nK=v\r\n", "S", "K", "v"},
        ReadCase{"OpenBracketLineCannotBeFound", "[S]\r\n[T\r\nK=v\r\n", "T", "K", "<default>"},
        ReadCase{"EmptyKeyIgnored", "[S]\r\n=v\r\n", "S", "", "<default>"},
        ReadCase{"LfLineEnds", "[A]\nK=1\n[S]\nK=v\n", "S", "K", "v"},
        ReadCase{"CrLineEnds", "[A]\rK=1\r[S]\rK=v\r", "S", "K", "v"},
        ReadCase{"MixedLineEnds", "[A]\r\nK=1\n[S]\rK=v", "S", "K", "v"},
        ReadCase{"NoFinalLineEnd", "[S]\r\nK=v", "S", "K", "v"},
        ReadCase{"Cp932Value", sjis("[Zaimu]\r\nAppTitle=ノルデン財務\r\n"), "Zaimu", "AppTitle",
                 "ノルデン財務"},
        ReadCase{"Cp932Names", sjis("[基本設定]\r\n科目=表示\r\n"), "基本設定", "科目", "表示"},
        // "‐" is 0x81 0x5D in CP932: its trail byte is a ']' that must not end the name.
        ReadCase{"TrailByteLikeBracket", sjis("[区分‐A]\r\nK=v\r\n"), "区分‐A", "K", "v"},
        ReadCase{"Utf8Bom", "\xEF\xBB\xBF[S]\r\nK=v\r\n", "S", "K", "v"},
        ReadCase{"Utf8BomMeansUtf8", "\xEF\xBB\xBF[S]\r\nK=財務\r\n", "S", "K", "財務"},
        ReadCase{"BadBytesInValue",
                 "[S]\r\nK=a\x80\xA0\xFF"
                 "b\r\n",
                 "S", "K",
                 "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                 "b"},
        ReadCase{"BadBytesLeaveOtherKeys", "[S]\r\n\x81=\xFF\r\nK=v\r\n", "S", "K", "v"},
        ReadCase{"LeadByteAtLineEnd", "[S]\r\nK=a\x82\r\nL=v\r\n", "S", "L", "v"},
        ReadCase{"NulByteInValue", std::string("[S]\r\nK=a\0b\r\n", 11), "S", "K",
                 std::string("a\0b", 3)},
        ReadCase{"CallerBlanksTrimmed", "[S]\r\nK=v\r\n", " S ", " K ", "v"}),
    test::ParamName());

struct IntegerCase {
    std::string name;
    std::string text;
    std::int32_t expected;
};

void PrintTo(const IntegerCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

// 99 is the default, so any row expecting 99 is text that readInteger refuses.
TEST_P(IniIntegerTest, ReadsNumbersAndFallsBackOnAnythingElse)
{
    const auto& c = GetParam();
    auto ini = IniFile::fromBytes("[S]\r\nK=" + c.text + "\r\n");
    EXPECT_EQ(ini.readInteger("S", "K", 99), c.expected);
}

// Decimal may carry a sign, blanks and quotes; hex follows '$' or '0x', with any sign before it.
// Hex is read as a 32-bit pattern, so $FFFFFFFF is -1, but nine hex digits are refused, and
// decimal outside -2147483648 to 2147483647 is refused rather than wrapped. Trailing text, inner
// blanks, fractions, doubled signs and full-width digits all give the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniIntegerTest,
    ::testing::Values(
        IntegerCase{"Decimal", "120", 120}, IntegerCase{"Zero", "0", 0},
        IntegerCase{"Negative", "-7", -7}, IntegerCase{"Plus", "+3", 3},
        IntegerCase{"Blanks", " \t42 ", 42}, IntegerCase{"Quoted", "\"5\"", 5},
        IntegerCase{"LeadingZeros", "007", 7}, IntegerCase{"DollarHex", "$1F", 31},
        IntegerCase{"ZeroXHex", "0x1f", 31}, IntegerCase{"ZeroXUpper", "0XFF", 255},
        IntegerCase{"NegativeHex", "-$10", -16}, IntegerCase{"HexIsBitPattern", "$FFFFFFFF", -1},
        IntegerCase{"Max", "2147483647", 2147483647},
        IntegerCase{"Min", "-2147483648", -2147483647 - 1},
        IntegerCase{"TooLarge", "2147483648", 99}, IntegerCase{"TooSmall", "-2147483649", 99},
        IntegerCase{"ManyDigits", "99999999999999999999999", 99},
        IntegerCase{"HexTooLong", "$100000000", 99}, IntegerCase{"Empty", "", 99},
        IntegerCase{"Text", "abc", 99}, IntegerCase{"TrailingText", "12abc", 99},
        IntegerCase{"InnerBlank", "1 2", 99}, IntegerCase{"Fraction", "1.5", 99},
        IntegerCase{"SignOnly", "-", 99}, IntegerCase{"BareDollar", "$", 99},
        IntegerCase{"BareZeroX", "0x", 99}, IntegerCase{"BadHexDigit", "$1G", 99},
        IntegerCase{"DoubleSign", "--1", 99}, IntegerCase{"FullWidthDigit", "１", 99}),
    test::ParamName());

TEST(IniFileTest, IntegersAndBoolsOfMissingKeysGiveTheDefault)
{
    // readBool is true for any non-zero integer, 2 included, and false for 0; text that is no
    // integer ("yes") and a missing key give the default either way.
    auto ini = IniFile::fromBytes("[S]\r\nOne=1\r\nZero=0\r\nTwo=2\r\nWord=yes\r\n");
    EXPECT_EQ(ini.readInteger("S", "None", -3), -3);
    EXPECT_EQ(ini.readInteger("T", "One", -3), -3);
    struct {
        const char* key;
        bool defaultValue;
        bool expected;
    } cases[] = {{"One", false, true},  {"Zero", true, false},  {"Two", false, true},
                 {"Word", true, true},  {"Word", false, false}, {"None", true, true},
                 {"None", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.defaultValue ? " default true" : " default false"));
        EXPECT_EQ(ini.readBool("S", c.key, c.defaultValue), c.expected);
    }
}

TEST(IniFileTest, ListsSectionsKeysAndValuesInFileOrderOnce)
{
    // The stray key before any section makes no section. The duplicate [ZAIMU] adds no second name
    // and hides its C. The later b=3 repeats B and is not listed, and "bad line" has no '='.
    // sectionValues gives key=value with the quotes already removed.
    auto ini = IniFile::fromBytes(
        "; head\r\nStray=1\r\n[Zaimu]\r\nB=2\r\n; c\r\nA = \"x \"\r\nb=3\r\nbad line\r\n"
        "[Menu]\r\nM=m\r\n[ZAIMU]\r\nC=4\r\n");
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Zaimu", "Menu"}));
    EXPECT_EQ(ini.keys("zaimu"), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(ini.sectionValues("Zaimu"), (std::vector<std::string>{"B=2", "A=x "}));
    EXPECT_TRUE(ini.keys("None").empty());
    EXPECT_TRUE(ini.sectionValues("None").empty());
    EXPECT_TRUE(ini.sectionExists("MENU"));
    EXPECT_FALSE(ini.sectionExists("Stray"));
    EXPECT_FALSE(ini.keyExists("Zaimu", "C"));
}

// ---- editing ----

struct EditCase {
    std::string name;
    std::string before;
    std::function<void(IniFile&)> edit;
    std::string after;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniEditTest : public ::testing::TestWithParam<EditCase> {};

// Reads, applies one edit and compares the serialised bytes, so every untouched line must come
// back byte for byte.
TEST_P(IniEditTest, ChangesOnlyWhatItMustAndWritesCp932WithCrLf)
{
    const auto& c = GetParam();
    auto ini = IniFile::fromBytes(c.before);
    c.edit(ini);
    EXPECT_EQ(ini.toBytes(), c.after);
}

// Shared input with comments, blank lines, a spaced key and a line without '=', so each edit can
// be checked for moving or dropping nothing else.
const std::string kFile =
    "; settings\r\n[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny = 2 \r\nnote\r\n\r\n[C]\r\n";

// A new key goes right after its section's last key line, before blank lines and comments. A
// replaced key keeps its spelling and the text before '=' but loses the old value's blanks. A new
// section goes at the end, and only the first duplicate is replaced, though deleting removes every
// one. Erasing removes each copy of a section up to the next header. Line ends become CR LF, text
// is written as CP932 with '?' for characters it lacks, and a UTF-8 BOM is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEditTest,
    ::testing::Values(
        EditCase{"WriteIntoNothing", "", [](IniFile& ini) { ini.writeString("S", "K", "v"); },
                 "[S]\r\nK=v\r\n"},
        EditCase{"NewKeyAfterLastKeyOfSection", kFile,
                 [](IniFile& ini) { ini.writeString("a", "z", "9"); },
                 "; settings\r\n[A]\r\nx=1\r\nz=9\r\n\r\n; about B\r\n[B]\r\ny = 2 \r\nnote\r\n\r\n"
                 "[C]\r\n"},
        EditCase{"NewKeyInEmptySection", kFile,
                 [](IniFile& ini) { ini.writeString("C", "z", "9"); },
                 "; settings\r\n[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny = 2 \r\nnote\r\n\r\n"
                 "[C]\r\nz=9\r\n"},
        EditCase{"ReplaceKeepsKeySpellingAndPlace", kFile,
                 [](IniFile& ini) { ini.writeString("B", "Y", "new"); },
                 "; settings\r\n[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny =new\r\nnote\r\n\r\n"
                 "[C]\r\n"},
        EditCase{"NewSectionAtEnd", kFile, [](IniFile& ini) { ini.writeInteger("D", "n", -5); },
                 kFile + "[D]\r\nn=-5\r\n"},
        EditCase{"ReplaceFirstOfDuplicates", "[S]\r\nK=1\r\nK=2\r\n",
                 [](IniFile& ini) { ini.writeString("S", "k", "3"); }, "[S]\r\nK=3\r\nK=2\r\n"},
        EditCase{"DeleteKey", kFile, [](IniFile& ini) { ini.deleteKey("B", "Y"); },
                 "; settings\r\n[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\nnote\r\n\r\n[C]\r\n"},
        EditCase{"DeleteDuplicateKeys", "[S]\r\nK=1\r\nL=0\r\nk=2\r\n",
                 [](IniFile& ini) { ini.deleteKey("S", "K"); }, "[S]\r\nL=0\r\n"},
        EditCase{"DeleteMissingKey", kFile, [](IniFile& ini) { ini.deleteKey("B", "x"); }, kFile},
        EditCase{"EraseSectionWithItsLines", kFile, [](IniFile& ini) { ini.eraseSection("b"); },
                 "; settings\r\n[A]\r\nx=1\r\n\r\n; about B\r\n[C]\r\n"},
        EditCase{"EraseDuplicateSections", "[S]\r\nK=1\r\n[T]\r\n[s]\r\nK=2\r\n",
                 [](IniFile& ini) { ini.eraseSection("S"); }, "[T]\r\n"},
        EditCase{"LfAndCrBecomeCrLf", "[S]\nK=1\rL=2",
                 [](IniFile& ini) { ini.writeString("S", "M", "3"); },
                 "[S]\r\nK=1\r\nL=2\r\nM=3\r\n"},
        EditCase{"UntouchedBadBytesKept", "[S]\r\nK=\x81\xFF\r\n\xA0\xFF junk\r\n",
                 [](IniFile& ini) { ini.writeString("S", "L", "v"); },
                 "[S]\r\nK=\x81\xFF\r\nL=v\r\n\xA0\xFF junk\r\n"},
        EditCase{"JapaneseWrittenAsCp932", "",
                 [](IniFile& ini) { ini.writeString("基本", "名前", "ノルデン財務"); },
                 sjis("[基本]\r\n名前=ノルデン財務\r\n")},
        EditCase{"CharacterWithoutCp932BecomesQuestionMark", "",
                 [](IniFile& ini) {
                     ini.writeString("S", "K",
                                     "a\xF0\x9F\x98\x80"
                                     "b");
                 },
                 "[S]\r\nK=a?b\r\n"},
        EditCase{"BlanksAtEdgesQuoted", "", [](IniFile& ini) { ini.writeString("S", "K", " v "); },
                 "[S]\r\nK=\" v \"\r\n"},
        EditCase{"QuotedValueQuotedAgain", "",
                 [](IniFile& ini) { ini.writeString("S", "K", "'v'"); }, "[S]\r\nK=\"'v'\"\r\n"},
        EditCase{"Utf8BomFileSavedAsCp932", "\xEF\xBB\xBF[S]\r\nK=財務\r\n",
                 [](IniFile& ini) { ini.writeString("S", "L", "1"); },
                 sjis("[S]\r\nK=財務\r\nL=1\r\n")}),
    test::ParamName());

TEST(IniFileTest, WrittenValuesReadBackAfterSavingAndParsing)
{
    // Each value needs care to survive: blanks at the edges, surrounding quotes, a lone or
    // unmatched quote, and '=', ';' or '[' inside. Each must read back both from memory and after
    // toBytes and a fresh parse.
    const std::string values[] = {"",      "v",    " lead",  "trail ", "\t",
                                  "\"q\"", "'s'",  "\"open", "a=b",    "; not a comment",
                                  "[x]",   "表示", "\"",     "''"};
    for (const auto& value : values) {
        SCOPED_TRACE("value <" + value + ">");
        IniFile ini;
        ASSERT_TRUE(ini.writeString("S", "K", value));
        EXPECT_EQ(ini.readString("S", "K", "<default>"), value);
        auto reread = IniFile::fromBytes(ini.toBytes());
        EXPECT_EQ(reread.readString("S", "K", "<default>"), value);
    }
}

TEST(IniFileTest, RefusesNamesAndValuesTheFormatCannotHold)
{
    // Each row would break the line format: an empty or blank key, '=' or a leading ';' or '[' in
    // a key, ']' in a section, or a CR or LF anywhere. writeString returns false, and neither the
    // modified flag nor the bytes change.
    struct {
        const char* name;
        std::string section;
        std::string key;
        std::string value;
    } cases[] = {
        {"empty key", "S", "", "v"},
        {"blank key", "S", "  ", "v"},
        {"key with equals", "S", "a=b", "v"},
        {"key like comment", "S", ";k", "v"},
        {"key like section", "S", "[k", "v"},
        {"key with line break", "S", "a\nb", "v"},
        {"section with bracket", "a]b", "K", "v"},
        {"section with line break", "a\rb", "K", "v"},
        {"value with line break", "S", "K", "1\r\n[T]"},
    };
    const std::string before = "[S]\r\nK=old\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ini = IniFile::fromBytes(before);
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value));
        EXPECT_FALSE(ini.isModified());
        EXPECT_EQ(ini.toBytes(), before);
    }
}

TEST(IniFileTest, KnowsWhetherSomethingChanged)
{
    // Writing the value a key already holds, deleting a missing key and erasing a missing section
    // are not changes; only the write of w is.
    auto ini = IniFile::fromBytes("[S]\r\nK=v\r\n");
    ini.writeString("S", "K", "v");
    ini.deleteKey("S", "X");
    ini.eraseSection("T");
    EXPECT_FALSE(ini.isModified());
    ini.writeString("S", "K", "w");
    EXPECT_TRUE(ini.isModified());
}

// ---- files on disk ----

class IniDiskTest : public ::testing::Test {
protected:
    // Each test gets its own folder: operator/ gives a path string, and write creates a file,
    // along with its parent folders, and returns its path.
    test::TemporaryFolder m_folder;
};

TEST_F(IniDiskTest, WriteCreatesTheFileInCp932WithCrLf)
{
    // The file does not exist yet: that is no read error, and flush creates it.
    const std::string path = m_folder / "Solteza.ini";
    IniFile ini(path);
    EXPECT_FALSE(ini.hasReadError());
    ini.writeString("RC_G", "KOMONSAKI", "山田商事");
    ini.writeInteger("RC_G", "DATA", 12);
    ASSERT_TRUE(ini.flush()) << ini.errorString();
    EXPECT_FALSE(ini.isModified());
    EXPECT_EQ(fileBytes(path), sjis("[RC_G]\r\nKOMONSAKI=山田商事\r\nDATA=12\r\n"));
    // Only the ini file remains, so any temporary file the save used is gone.
    EXPECT_EQ(folderEntries(m_folder.path()), std::vector<std::string>{"Solteza.ini"});

    IniFile reread(path);
    EXPECT_EQ(reread.readString("rc_g", "komonsaki"), "山田商事");
}

TEST_F(IniDiskTest, NothingIsWrittenWithoutAChange)
{
    const std::string path = m_folder / "none.ini";
    IniFile ini(path);
    EXPECT_EQ(ini.readString("S", "K", "d"), "d");
    // Nothing was modified, so flush succeeds without creating the file.
    EXPECT_TRUE(ini.flush());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(IniDiskTest, SavingKeepsThePermissionsOfTheFile)
{
    const std::string path = m_folder.write("ndacc.ini", "[S]\r\nK=1\r\n");
    ::chmod(path.c_str(), 0640);
    IniFile ini(path);
    ini.writeString("S", "K", "2");
    ASSERT_TRUE(ini.flush()) << ini.errorString();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The saved file must carry the mode set before the edit, group read included and all access
    // for others excluded.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(IniDiskTest, SavingKeepsTheOwnerOfASharedFile)
{
    // Giving a file to another owner needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another owner";
    }
    const std::string path = m_folder.write("ndacc.ini", "[S]\r\nK=1\r\n");
    ASSERT_EQ(::chown(path.c_str(), 1234, 2345), 0);
    IniFile ini(path);
    ini.writeString("S", "K", "2");
    ASSERT_TRUE(ini.flush()) << ini.errorString();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 2345u);
}

TEST_F(IniDiskTest, SavingThroughALinkUpdatesTheFileItPointsTo)
{
    const std::string real = m_folder.write("real.ini", "[S]\r\nK=1\r\n");
    const std::string link = m_folder / "link.ini";
    // The save must follow the link: the link stays a link, the target gets the new value, and no
    // file appears beside them.
    std::filesystem::create_symlink(real, link);
    IniFile ini(link);
    ini.writeString("S", "K", "2");
    ASSERT_TRUE(ini.flush()) << ini.errorString();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(IniFile(real).readString("S", "K"), "2");
    EXPECT_EQ(folderEntries(m_folder.path()), (std::vector<std::string>{"link.ini", "real.ini"}));
}

TEST_F(IniDiskTest, FailedSaveLeavesEverythingAsItWas)
{
    struct Case {
        const char* name;
        std::function<std::string()> prepare;  // gives the file to write
        bool needsNonRoot;
    };
    const std::string original = "[S]\r\nK=old\r\n";
    // Each case leaves the save nowhere to write: the folder is missing, a plain file stands where
    // the folder should be, or the folder has no write bits.
    const Case cases[] = {
        {"missing folder", [&] { return m_folder / "gone/app.ini"; }, false},
        {"folder replaced by a file",
         [&] {
             m_folder.write("file", "x");
             return m_folder / "file/app.ini";
         },
         false},
        {"read-only folder",
         [&] {
             std::string file = m_folder.write("ro/app.ini", original);
             ::chmod((m_folder / "ro").c_str(), 0555);
             return file;
         },
         // Nobody writes a folder without any write bit, root neither.
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) {
            continue;  // root writes anywhere
        }
        // prepare runs inside the loop so each case builds its own setup, and the folder is listed
        // before flush so the listing can be compared after.
        const std::string path = c.prepare();
        const std::string folder = std::filesystem::path(path).parent_path().string();
        const bool existed = std::filesystem::exists(path);
        const auto entriesBefore = std::filesystem::is_directory(folder)
                                       ? folderEntries(folder)
                                       : std::vector<std::string>{};
        IniFile ini(path);
        ini.writeString("S", "K", "new");
        // A failed flush keeps the change in memory and still marks it modified, so a later flush
        // can retry, while the old bytes and the folder listing stay untouched.
        EXPECT_FALSE(ini.flush());
        EXPECT_FALSE(ini.errorString().empty());
        EXPECT_TRUE(ini.isModified());
        EXPECT_EQ(ini.readString("S", "K"), "new");
        if (existed) {
            EXPECT_EQ(fileBytes(path), original);
        }
        if (std::filesystem::is_directory(folder)) {
            EXPECT_EQ(folderEntries(folder), entriesBefore);
        }
    }
}

// A save that would write the bytes the file holds leaves the file alone (the
// same inode, no sync); a changed value, or an unchanged one that may not be
// written, goes the usual way.
TEST_F(IniDiskTest, SavingUnchangedBytesLeavesTheFileAlone)
{
    struct Case {
        const char* name;
        const char* value;
        mode_t folderMode;
        bool flushed;
        bool replaced;
    };
    // Erasing S and writing its old values back marks the file modified though the bytes come out
    // the same. In a writable folder flush then succeeds with the same inode. In a read-only
    // folder it fails, and the old value stays. A real change gets a new inode.
    const Case cases[] = {
        {"unchanged", "old", 0755, true, false},
        {"changed", "new", 0755, true, true},
        {"unchanged, read-only folder", "old", 0555, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = m_folder.write("f/app.ini", "[S]\r\nK=old\r\nL=1\r\n");
        ::chmod((m_folder / "f").c_str(), c.folderMode);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        IniFile ini(file);
        // Erased and written again, as the information file's sections are.
        ini.eraseSection("S");
        ini.writeString("S", "K", c.value);
        ini.writeInteger("S", "L", 1);
        ASSERT_TRUE(ini.isModified());
        EXPECT_EQ(ini.flush(), c.flushed) << ini.errorString();
        EXPECT_EQ(ini.isModified(), !c.flushed);
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        // A new inode means the file was replaced, not rewritten in place.
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        EXPECT_EQ(IniFile(file).readString("S", "K"), c.flushed ? c.value : "old");
        ::chmod((m_folder / "f").c_str(), 0755);
        // Write access was given back just before this, since remove_all cannot delete inside a
        // 0555 folder.
        std::filesystem::remove_all(m_folder / "f");
    }
}

TEST_F(IniDiskTest, FailedRenameLeavesNoTemporaryFile)
{
    // The temporary file is written, but a folder now stands where it must go.
    const std::string path = m_folder / "app.ini";
    IniFile ini(path);
    ini.writeString("S", "K", "v");
    std::filesystem::create_directory(path);
    m_folder.write("app.ini/inside", "keep");
    EXPECT_FALSE(ini.flush());
    EXPECT_FALSE(ini.errorString().empty());
    // The only entry left is the directory itself, so the temporary file was removed; the
    // directory's content survives untouched.
    EXPECT_EQ(folderEntries(m_folder.path()), std::vector<std::string>{"app.ini"});
    EXPECT_EQ(fileBytes(m_folder / "app.ini/inside"), "keep");
}

TEST_F(IniDiskTest, AFileThatCannotBeReadIsNeverReplaced)
{
    // A folder where the file should be: it exists, but cannot be read as one.
    const std::string path = m_folder / "app.ini";
    std::filesystem::create_directory(path);
    m_folder.write("app.ini/inside", "keep");
    IniFile ini(path);
    // A directory cannot be read as the file, so the read error is set at construction and the
    // later flush refuses to replace it.
    EXPECT_TRUE(ini.hasReadError());
    EXPECT_FALSE(ini.errorString().empty());
    ini.writeString("S", "K", "v");
    EXPECT_FALSE(ini.flush());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(fileBytes(m_folder / "app.ini/inside"), "keep");
}

// A FIFO where the file should be is not waited on (the reading runs in a
// child that an alarm would end): it cannot be read as a file, and a save
// leaves it a FIFO.
TEST_F(IniDiskTest, AFifoIsNeitherWaitedOnNorReplaced)
{
    const std::string path = m_folder / "app.ini";
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    // The parent only waits; everything that might block runs in the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(60);
        IniFile ini(path);
        ini.writeString("S", "K", "v");
        // The child exits 0 only if the read failed, flush refused and the message names the path;
        // _exit skips the handlers the forked copy of the test program would otherwise run.
        const bool refused =
            ini.hasReadError() && !ini.flush() && ini.errorString().find(path) != std::string::npos;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by the alarm does not exit normally, so a hang fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat node {};
    ASSERT_EQ(::lstat(path.c_str(), &node), 0);
    EXPECT_TRUE(S_ISFIFO(node.st_mode));
}

TEST_F(IniDiskTest, AFileWithoutNameCannotBeSaved)
{
    // A default-constructed IniFile has no path, so flush fails with a message even though it
    // holds a change.
    IniFile ini;
    ini.writeString("S", "K", "v");
    EXPECT_FALSE(ini.flush());
    EXPECT_FALSE(ini.errorString().empty());
}

TEST_F(IniDiskTest, WriteIniValueWritesOrDeletesOneValue)
{
    const std::string path =
        m_folder.write("ndacc.ini", "; info\r\n[DATASTS]\r\nUPDATE_LOCK=0\r\n");
    std::string error;
    // WriteIniValue opens the file, changes one value and saves in one call. The bool picks
    // deletion, and the value may be a string or an integer. A new section goes at the end, and a
    // delete matches section and key without case, leaving the header of the emptied section.
    EXPECT_TRUE(
        WriteIniValue(path, "DATAINFO", "DATALISTNAME", false, std::string("株式会社"), &error))
        << error;
    EXPECT_TRUE(WriteIniValue(path, "DATASTS", "UPDATE_LOCK", false, 1, &error)) << error;
    EXPECT_EQ(
        fileBytes(path),
        sjis("; info\r\n[DATASTS]\r\nUPDATE_LOCK=1\r\n[DATAINFO]\r\nDATALISTNAME=株式会社\r\n"));
    EXPECT_TRUE(WriteIniValue(path, "datasts", "update_lock", true, 0, &error)) << error;
    EXPECT_EQ(fileBytes(path),
              sjis("; info\r\n[DATASTS]\r\n[DATAINFO]\r\nDATALISTNAME=株式会社\r\n"));
}

TEST_F(IniDiskTest, WriteIniValueReportsWhatWentWrong)
{
    std::string error;
    // A save that cannot happen and a key that cannot be written both return false with a message,
    // the refused key leaving the bytes as they were; the error pointer may be left out.
    EXPECT_FALSE(WriteIniValue(m_folder / "gone/x.ini", "S", "K", false, 1, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    const std::string path = m_folder.write("x.ini", "[S]\r\n");
    EXPECT_FALSE(WriteIniValue(path, "S", "a=b", false, 1, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fileBytes(path), "[S]\r\n");
    EXPECT_FALSE(WriteIniValue(m_folder / "gone/x.ini", "S", "K", false, 1));
}

// A value with a line break would read back cut short, its rest as another
// line: the write is refused, and so is the save of everything changed with
// it, so that the file keeps its old values and the message names the key.
TEST_F(IniDiskTest, AValueWithALineBreakLeavesTheFileAsItWas)
{
    const std::string original = "[RENKETUNOUZEI_G]\r\nDATA=old\r\nKOMONSAKI=山田\r\n";
    // Covers CR alone, LF alone, a CR LF followed by text that would read as a section header, and
    // a bare LF.
    for (const std::string value : {"A\rB", "A\nB", "A\r\n[T]", "\n"}) {
        SCOPED_TRACE(value);
        const std::string path = m_folder.write("Solteza.ini", sjis(original));
        IniFile ini(path);
        EXPECT_TRUE(ini.writeString("RENKETUNOUZEI_G", "DATA", "new"));
        EXPECT_FALSE(ini.writeString("RENKETUNOUZEI_G", "KOMONSAKI", value));
        // The refusal is remembered after writeString returns, which is what makes flush fail for
        // the DATA change accepted before it.
        EXPECT_TRUE(ini.hasRefusedWrite());
        EXPECT_FALSE(ini.flush());
        EXPECT_EQ(ini.errorString(),
                  "設定ファイルの [RENKETUNOUZEI_G] KOMONSAKI に改行を含む値は書き込めません。");
        EXPECT_EQ(fileBytes(path), sjis(original));
        EXPECT_EQ(folderEntries(m_folder.path()), std::vector<std::string>{"Solteza.ini"});

        std::string error;
        EXPECT_FALSE(WriteIniValue(path, "RENKETUNOUZEI_G", "DATA", false, value, &error));
        EXPECT_EQ(error, "設定ファイルの [RENKETUNOUZEI_G] DATA に改行を含む値は書き込めません。");
        EXPECT_EQ(fileBytes(path), sjis(original));
    }
}

}  // namespace
}  // namespace rendo
