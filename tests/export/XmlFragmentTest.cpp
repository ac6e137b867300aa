#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "export/XmlFragment.h"
#include "export/XmlSaveDoc.h"
#include "support/FileText.h"
#include "support/ParamName.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

std::string body(const TXmlSaveDoc& doc)
{
    const std::string bytes = doc.SaveToBytes();
    return bytes.substr(kDeclaration.size(), bytes.size() - kDeclaration.size() - 2);
}

// One call of a writer: an element opened, a text element, an element ended.
struct Step {
    enum Kind { Start, Text, End } kind;
    std::string name;
    std::string text;
    std::string attributeName;
    std::string attributeValue;
};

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

void addToFragment(XmlFragment& fragment, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Start:
                fragment.StartElement(step.name, step.attributeName, step.attributeValue);
                break;
            case Step::Text:
                fragment.AddTextNode(step.name, step.text, step.attributeName,
                                     step.attributeValue);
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

    friend void PrintTo(const SameBytesCase& c, std::ostream* out) { *out << c.name; }
};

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
    auto fragment = spooled.NewFragment();
    addToFragment(*fragment, steps);
    spooled.AddFragment(data, std::move(fragment));
    spooled.AddTextNode(root, "AFTER", "2", "", "");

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

    EXPECT_EQ(body(doc), "<R><EMPTY/><DATA><ONE/><MIDDLE>m</MIDDLE><TWO/></DATA></R>");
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
            EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
        }
        fragment->EndElement();
        doc.AddFragment(root, std::move(fragment));
        EXPECT_EQ(body(doc), "<R><S/></R>");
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
    EXPECT_EQ(body(doc), "<R/>");
}

// The rows wait in an unnamed file: nothing is ever seen in the folder, and
// a folder that cannot take them says so.
TEST(XmlFragmentTest, TheSpoolLeavesNothingInItsFolderAndAMissingFolderIsRefused)
{
    test::TemporaryFolder folder;
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    doc.SetSpoolFolder(folder.path().string());
    auto fragment = doc.NewFragment();
    addToFragment(*fragment, manyRows(30000, "x"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    doc.AddFragment(root, std::move(fragment));
    const std::string path = folder / "out.xml";
    doc.SaveToFile(path);
    EXPECT_EQ(test::fileText(path), doc.SaveToBytes());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);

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

}  // namespace
}  // namespace rendo
