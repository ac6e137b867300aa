/*
 * Checks that XmlFragment lets elements be built apart from a TXmlSaveDoc and then placed under a
 * parent with AddFragment. The Step list records writer calls, so the same calls can be replayed
 * into the document itself (addToDocument) or into a fragment (addToFragment) and the saved bytes
 * compared. Other tests check that fragments land in the order they are added, that refused calls
 * leave no trace, and that spooling uses the chosen folder. The saving tests run SaveToFile with a
 * callback, during which Saving() is true and additions go straight to the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/XmlFragment.h"
#include "export/XmlSaveDoc.h"
#include "support/FileText.h"
#include "support/ParamName.h"
#include "support/TemporaryFolder.h"
#include "support/XmlDocumentBody.h"

namespace rendo {
namespace {

using test::documentBody;
using test::kXmlDeclaration;

// One call of a writer: an element opened, a text element, an element ended.
struct Step {
    // Which fields a step uses depends on kind: Start uses name and the attribute pair, Text uses
    // all four, End uses none.
    enum Kind { Start, Text, End } kind;
    std::string name;
    std::string text;
    std::string attributeName;
    std::string attributeValue;
};

// An empty attribute name means no attribute, so start("S") opens a bare element.
Step start(std::string name, std::string attribute = "", std::string value = "")
{
    return {Step::Start, std::move(name), "", std::move(attribute), std::move(value)};
}
Step text(std::string name, std::string value, std::string attribute = "",
          std::string attributeValue = "")
{
    return {Step::Text, std::move(name), std::move(value), std::move(attribute),
            std::move(attributeValue)};
}
Step end()
{
    return {Step::End, "", "", "", ""};
}

// Keeps a stack of open nodes that begins with parent: Start pushes the node AddNode returns so
// later steps nest under it, and End pops it. The steps must never end more elements than they
// start, or back() would be called on an empty stack.
void addToDocument(TXmlSaveDoc& doc, XmlNode parent, const std::vector<Step>& steps)
{
    std::vector<XmlNode> open{parent};
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Start:
                open.push_back(
                    doc.AddNode(open.back(), step.name, step.attributeName, step.attributeValue));
                break;
            case Step::Text:
                doc.AddTextNode(open.back(), step.name, step.text, step.attributeName,
                                step.attributeValue);
                break;
            case Step::End:
                open.pop_back();
                break;
        }
    }
}

// No stack is needed here because the fragment tracks its own open element; an unbalanced End is
// left for the fragment to refuse.
void addToFragment(XmlFragment& fragment, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Start:
                fragment.StartElement(step.name, step.attributeName, step.attributeValue);
                break;
            case Step::Text:
                fragment.AddTextNode(step.name, step.text, step.attributeName, step.attributeValue);
                break;
            case Step::End:
                fragment.EndElement();
                break;
        }
    }
}

struct SameBytesCase {
    std::string name;
    std::vector<Step> steps;

    // Lets gtest show the case name instead of trying to print the step list.
    friend void PrintTo(const SameBytesCase& c, std::ostream* out) { *out << c.name; }
};

// Builds one SCHEDULE with rows numbered from 1 in the "line" attribute, each holding the value
// and an empty element; that is four steps per row plus two, so 40000 rows give 160002 steps.
std::vector<Step> manyRows(int rows, const std::string& value)
{
    std::vector<Step> steps{start("SCHEDULE")};
    for (int row = 1; row <= rows; ++row) {
        steps.push_back(start("ROW", "line", std::to_string(row)));
        steps.push_back(text("NAME", value));
        steps.push_back(text("EMPTY", ""));
        steps.push_back(end());
    }
    steps.push_back(end());
    return steps;
}

// NestedAndSiblings ends S and then starts T, so a fragment may hold more than one top-level
// element; both must come out under DATA.
const SameBytesCase kSameBytesCases[] = {
    {"MarkupInTextAndAttributes",
     {start("S", "a", "<&>\"'"), text("V", "a&b<c>d\"e'f"), text("W", "x", "b", "&"), end()}},
    {"LineEndsAndTabs",
     {start("S", "a", "1\r\n2\t3"), text("V", "1\r\n2\t3"), text("W", "", "b", "\r"), end()}},
    {"JapaneseAndHalfWidthKana", {start("S", "a", "ｶﾅ"), text("V", "減価償却資産ｱｲｳ"), end()}},
    {"EmptyElementsAndEmptyTexts",
     {start("S"), start("EMPTY"), end(), text("NONE", ""), start("A", "k", ""), end(), end()}},
    {"NestedAndSiblings",
     {start("S"), start("A"), start("B"), text("C", "1"), end(), end(), start("D"), end(), end(),
      start("T"), end()}},
    // Across the fragment's buffer: many rows, and one value larger than it.
    {"ManyRows", manyRows(40000, "機械装置")},
    {"AValueLargerThanTheBuffer", {start("S"), text("V", std::string(800000, 'x') + "あ&"), end()}},
};

class XmlFragmentSameBytesTest : public testing::TestWithParam<SameBytesCase> {};

// The importing program reads the file byte for byte: a schedule written
// through a fragment must give exactly what the document itself gives.
TEST_P(XmlFragmentSameBytesTest, GivesTheBytesOfTheSameElementsInTheDocument)
{
    // Both documents get the same BEFORE and AFTER around DATA, so the fragment must land between
    // them and not at the end of the root.
    const auto& steps = GetParam().steps;
    TXmlSaveDoc direct("1.0", "Shift_JIS", "");
    const XmlNode directRoot = direct.AddRootNode("R", "");
    direct.AddTextNode(directRoot, "BEFORE", "1", "", "");
    const XmlNode directData = direct.AddNode(directRoot, "DATA", "", "");
    addToDocument(direct, directData, steps);
    direct.AddTextNode(directRoot, "AFTER", "2", "", "");

    TXmlSaveDoc spooled("1.0", "Shift_JIS", "");
    const XmlNode root = spooled.AddRootNode("R", "");
    spooled.AddTextNode(root, "BEFORE", "1", "", "");
    const XmlNode data = spooled.AddNode(root, "DATA", "", "");
    // The fragment is made after DATA exists, but only AddFragment decides where its elements go.
    auto fragment = spooled.NewFragment();
    addToFragment(*fragment, steps);
    spooled.AddFragment(data, std::move(fragment));
    spooled.AddTextNode(root, "AFTER", "2", "", "");

    // The whole saved bytes are compared, declaration and line ends included.
    EXPECT_EQ(spooled.SaveToBytes(), direct.SaveToBytes());
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlFragmentSameBytesTest, testing::ValuesIn(kSameBytesCases),
                         test::ParamName());

TEST(XmlFragmentTest, FragmentsKeepTheOrderTheyWereAddedInAndAnEmptyOneAddsNothing)
{
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    const XmlNode empty = doc.AddNode(root, "EMPTY", "", "");
    doc.AddFragment(empty, doc.NewFragment());
    const XmlNode data = doc.AddNode(root, "DATA", "", "");
    auto second = doc.NewFragment();
    auto first = doc.NewFragment();
    second->StartElement("TWO", "", "");
    second->EndElement();
    first->StartElement("ONE", "", "");
    first->EndElement();
    doc.AddFragment(data, std::move(first));
    doc.AddTextNode(data, "MIDDLE", "m", "", "");
    doc.AddFragment(data, std::move(second));

    EXPECT_EQ(documentBody(doc), "<R><EMPTY/><DATA><ONE/><MIDDLE>m</MIDDLE><TWO/></DATA></R>");
}

TEST(XmlFragmentTest, RefusesWhatTheDocumentRefusesAndWritesNothingOfIt)
{
    struct Case {
        std::string name;
        std::vector<Step> steps;
        std::string said;
    };
    const Case cases[] = {
        {"control character in text", {text("V", std::string("a\x01", 2))}, "「V」の値"},
        {"control character in attribute", {start("V", "a", "\x1F")}, "「V」の属性「a」"},
        {"not a name", {start("1V")}, "「1V」はXMLの名前に使えません"},
        {"no Shift_JIS form", {text("V", "\U0001F600")}, "「V」の値にShift_JISで表せない文字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        const XmlNode root = doc.AddRootNode("R", "");
        auto fragment = doc.NewFragment();
        fragment->StartElement("S", "", "");
        try {
            addToFragment(*fragment, c.steps);
            ADD_FAILURE() << "no exception";
        } catch (const XmlSaveError& error) {
            // Only a substring is checked, so the rest of the message may change freely.
            EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
        }
        fragment->EndElement();
        doc.AddFragment(root, std::move(fragment));
        EXPECT_EQ(documentBody(doc), "<R><S/></R>");
    }
}

TEST(XmlFragmentTest, AnUnfinishedFragmentOrAnUnbalancedEndIsRefused)
{
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    auto fragment = doc.NewFragment();
    EXPECT_THROW(fragment->AddTextNode("V", "1", "", ""), XmlSaveError) << "no parent";
    EXPECT_THROW(fragment->EndElement(), XmlSaveError);
    fragment->StartElement("S", "", "");
    EXPECT_THROW(doc.AddFragment(root, std::move(fragment)), XmlSaveError);
    EXPECT_EQ(documentBody(doc), "<R/>");
}

// The rows wait in an unnamed file: nothing is ever seen in the folder, and
// a folder that cannot take them says so.
TEST(XmlFragmentTest, TheSpoolLeavesNothingInItsFolderAndAMissingFolderIsRefused)
{
    // The spool folder must be set before NewFragment; 30000 rows are written so the data cannot
    // stay in memory alone.
    test::TemporaryFolder folder;
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    doc.SetSpoolFolder(folder.path().string());
    auto fragment = doc.NewFragment();
    addToFragment(*fragment, manyRows(30000, "x"));
    // Checked while the fragment still holds every row, before it is added.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    doc.AddFragment(root, std::move(fragment));
    const std::string path = folder / "out.xml";
    doc.SaveToFile(path);
    EXPECT_EQ(test::fileText(path), doc.SaveToBytes());
    // After the save the folder holds only out.xml, so no spool file was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);

    // The missing folder is reported by NewFragment itself, before any row is written.
    doc.SetSpoolFolder(folder / "missing");
    try {
        (void)doc.NewFragment();
        ADD_FAILURE() << "no exception";
    } catch (const XmlSaveError& error) {
        EXPECT_NE(std::string(error.what()).find("一時データを書き込めませんでした"),
                  std::string::npos)
            << error.what();
    }
}

// A document saved while it is being made: what it held is written at once,
// what is added goes straight to the file, and the file is the one the whole
// document would give.
struct SavingCase {
    std::string name;
    // head runs before saving starts, whileSaving inside the SaveToFile callback, and body is the
    // expected root element without the declaration.
    std::function<void(TXmlSaveDoc&, XmlNode root)> head;
    std::function<void(TXmlSaveDoc&, XmlNode root)> whileSaving;
    std::string body;

    friend void PrintTo(const SavingCase& c, std::ostream* out) { *out << c.name; }
};

// The values hold & and <> so the part written at the start of saving is checked for the same
// escaping as what is added later.
void systemAndBasic(TXmlSaveDoc& doc, XmlNode root)
{
    const XmlNode system = doc.AddNode(root, "SYSTEM", "", "");
    doc.AddTextNode(system, "A", "1", "", "");
    const XmlNode basic = doc.AddNode(root, "BASIC", "k", "v&");
    doc.AddTextNode(basic, "B", "<2>", "", "");
}

// Every V holds a CR, so each streamed row must carry the &#13; reference.
void addRows(XmlFragment& fragment, const char* schedule, int rows)
{
    fragment.StartElement(schedule, "", "");
    for (int row = 1; row <= rows; ++row) {
        fragment.StartElement("ROW", "line", std::to_string(row));
        fragment.AddTextNode("V", "x\ry", "", "");
        fragment.EndElement();
    }
    fragment.EndElement();
}

const SavingCase kSavingCases[] = {
    {"NothingAdded", systemAndBasic, [](TXmlSaveDoc&, XmlNode) {},
     "<R><SYSTEM><A>1</A></SYSTEM><BASIC k=\"v&amp;amp;\"><B>&amp;lt;2&amp;gt;</B></BASIC></R>"},
    {"AnEmptyRootStaysEmpty", [](TXmlSaveDoc&, XmlNode) {}, [](TXmlSaveDoc&, XmlNode) {}, "<R/>"},
    {"AnEmptyRootTakesChildren", [](TXmlSaveDoc&, XmlNode) {},
     [](TXmlSaveDoc& doc, XmlNode root) {
         doc.AddNode(root, "E", "", "");
         doc.AddTextNode(root, "T", "t", "a", "\t");
     },
     "<R><E/><T a=\"&#9;\">t</T></R>"},
    {"AnEmptyLastElementTakesChildren",
     [](TXmlSaveDoc& doc, XmlNode root) {
         // A is no longer open when saving starts because only the root stays reachable; C must
         // follow A as a child of the root.
         doc.AddNode(doc.AddNode(root, "A", "", ""), "B", "", "");
     },
     [](TXmlSaveDoc& doc, XmlNode root) {
         // Only the open elements can be found again: the root is one.
         doc.AddTextNode(root, "C", "", "", "");
     },
     "<R><A><B/></A><C/></R>"},
    {"DataWithSchedulesInPlaceAndSpooled", systemAndBasic,
     [](TXmlSaveDoc& doc, XmlNode root) {
         const XmlNode data = doc.AddNode(root, "DATA", "", "");
         auto first = doc.NewFragmentInPlace(data);
         addRows(*first, "ONE", 2);
         // Made while the first is written, added after it.
         auto third = doc.NewFragment();
         addRows(*third, "THREE", 1);
         doc.AddFragment(data, std::move(first));
         auto second = doc.NewFragmentInPlace(data);
         addRows(*second, "TWO", 1);
         doc.AddFragment(data, std::move(second));
         doc.AddFragment(data, std::move(third));
         doc.AddTextNode(root, "END", "e", "", "");
     },
     "<R><SYSTEM><A>1</A></SYSTEM><BASIC k=\"v&amp;amp;\"><B>&amp;lt;2&amp;gt;</B></BASIC>"
     "<DATA><ONE><ROW line=\"1\"><V>x&#13;y</V></ROW><ROW line=\"2\"><V>x&#13;y</V></ROW></ONE>"
     "<TWO><ROW line=\"1\"><V>x&#13;y</V></ROW></TWO>"
     "<THREE><ROW line=\"1\"><V>x&#13;y</V></ROW></THREE></DATA><END>e</END></R>"},
    {"AnEmptyFragmentInPlaceLeavesTheElementEmpty", systemAndBasic,
     [](TXmlSaveDoc& doc, XmlNode root) {
         const XmlNode data = doc.AddNode(root, "DATA", "", "");
         // An in-place fragment with no elements leaves DATA self-closed instead of opening it.
         doc.AddFragment(data, doc.NewFragmentInPlace(data));
     },
     "<R><SYSTEM><A>1</A></SYSTEM><BASIC k=\"v&amp;amp;\"><B>&amp;lt;2&amp;gt;</B></BASIC>"
     "<DATA/></R>"},
};

class XmlSavingTest : public testing::TestWithParam<SavingCase> {};

TEST_P(XmlSavingTest, TheFileIsTheOneTheWholeDocumentGives)
{
    // Saving() must be true only while the callback runs; the file is the declaration, the body
    // and a final CRLF.
    const SavingCase& c = GetParam();
    test::TemporaryFolder folder;
    const std::string path = folder / "out.xml";
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    c.head(doc, root);
    doc.SaveToFile(path, [&] {
        EXPECT_TRUE(doc.Saving());
        c.whileSaving(doc, root);
    });
    EXPECT_FALSE(doc.Saving());
    EXPECT_EQ(test::fileText(path), std::string(kXmlDeclaration) + c.body + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlSavingTest, testing::ValuesIn(kSavingCases), test::ParamName());

// What cannot go where the file already is, and a failure while the document
// is made: the old file stays as it was, and nothing is left beside it.
TEST(XmlSavingTest, AFailureWhileSavingLeavesTheOldFile)
{
    struct Case {
        // The failures are: adding to SYSTEM, which is already written because BASIC follows it;
        // adding to the root while an in-place fragment is open; an in-place fragment never passed
        // to AddFragment; and the callback throwing its own exception.
        std::string name;
        std::function<void(TXmlSaveDoc&, XmlNode root, XmlNode system)> whileSaving;
    };
    const Case cases[] = {
        {"an element already written",
         [](TXmlSaveDoc& doc, XmlNode, XmlNode system) {
             doc.AddTextNode(system, "LATE", "1", "", "");
         }},
        {"another element while one is written in place",
         [](TXmlSaveDoc& doc, XmlNode root, XmlNode) {
             const XmlNode data = doc.AddNode(root, "DATA", "", "");
             auto live = doc.NewFragmentInPlace(data);
             live->StartElement("ONE", "", "");
             live->EndElement();
             doc.AddTextNode(root, "OTHER", "1", "", "");
         }},
        {"a fragment in place never added",
         [](TXmlSaveDoc& doc, XmlNode root, XmlNode) {
             const XmlNode data = doc.AddNode(root, "DATA", "", "");
             auto live = doc.NewFragmentInPlace(data);
             live->StartElement("ONE", "", "");
             live->EndElement();
         }},
        {"the maker's own failure",
         [](TXmlSaveDoc& doc, XmlNode root, XmlNode) {
             doc.AddNode(root, "DATA", "", "");
             throw std::runtime_error("reading failed");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        const std::string path = folder.write("out.xml", "old");
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        const XmlNode root = doc.AddRootNode("R", "");
        const XmlNode system = doc.AddNode(root, "SYSTEM", "", "");
        doc.AddNode(root, "BASIC", "", "");
        // EXPECT_ANY_THROW is used because the last case throws std::runtime_error and not
        // XmlSaveError.
        EXPECT_ANY_THROW(doc.SaveToFile(path, [&] { c.whileSaving(doc, root, system); }));
        EXPECT_FALSE(doc.Saving());
        EXPECT_EQ(test::fileText(path), "old");
        // Exactly one entry means no temporary file was left beside out.xml.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// The document no longer holds what went straight to the file.
TEST(XmlSavingTest, ADocumentMadeWhileSavingCannotBeSavedAgain)
{
    // T went straight to a.xml during the save, so the document can neither give bytes nor save
    // again, and b.xml is never created.
    test::TemporaryFolder folder;
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    doc.SaveToFile(folder / "a.xml", [&] { doc.AddTextNode(root, "T", "1", "", ""); });
    EXPECT_THROW((void)doc.SaveToBytes(), XmlSaveError);
    EXPECT_THROW(doc.SaveToFile(folder / "b.xml"), XmlSaveError);
    EXPECT_FALSE(std::filesystem::exists(folder / "b.xml"));
}

}  // namespace
}  // namespace rendo
