/*
 * Checks TXmlSaveDoc on its own: how values are escaped and encoded to CP932, how text, attributes
 * and the root namespace each store line ends, tabs and markup, child order under interleaved
 * additions, and that large values reach the file whole. Refusals are checked too: characters
 * outside CP932, control characters, names XML rejects, missing or foreign parents; each gives a
 * set message and leaves the document unchanged. The saving tests cover file permissions, a
 * missing or read-only folder, a folder or FIFO of the same name, a read-only file, and a disk
 * that fills part-way, each leaving the old file and no leftovers. Expected bodies are written in
 * UTF-8 and converted with cp932::fromUtf8, since saved bytes are CP932.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "common/Cp932.h"
#include "export/XmlSaveDoc.h"
#include "support/FileText.h"
#include "support/ParamName.h"
#include "support/TemporaryFolder.h"
#include "support/XmlDocumentBody.h"

namespace rendo {
namespace {

using test::documentBody;
using test::kXmlDeclaration;

// Passing an error_code makes a missing or unreadable folder give an empty set instead of
// throwing.
std::set<std::string> entriesOf(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct EscapeCase {
    std::string name;
    std::string value;
    // escaped is what EscapeXmlText returns for value.
    std::string escaped;
    // How the file holds it, as element text and as attribute value.
    std::string stored;

    friend void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }
};

class EscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, EscapesOnceAndTheFileHoldsTheTextEscapedTwice)
{
    const EscapeCase& c = GetParam();
    // EscapeXmlText is a static member, so it is checked here without a document.
    EXPECT_EQ(TXmlSaveDoc::EscapeXmlText(c.value), c.escaped);

    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    // The value goes into both the text and an attribute, so one expected string covers both; the
    // empty case keeps a="" but self-closes V.
    doc.AddTextNode(root, "V", c.value, "a", c.value);
    const std::string element =
        c.stored.empty() ? "<V a=\"\"/>" : "<V a=\"" + c.stored + "\">" + c.stored + "</V>";
    // documentBody gives saved bytes, so the UTF-8 expectation is converted to CP932 first.
    EXPECT_EQ(documentBody(doc), cp932::fromUtf8("<R>" + element + "</R>"));
}

INSTANTIATE_TEST_SUITE_P(
    Values, EscapeTest,
    testing::Values(EscapeCase{"plain", "abc 123", "abc 123", "abc 123"},
                    EscapeCase{"ampersand", "A&B", "A&amp;B", "A&amp;amp;B"},
                    EscapeCase{"less", "x<y", "x&lt;y", "x&amp;lt;y"},
                    EscapeCase{"greater", "x>y", "x&gt;y", "x&amp;gt;y"},
                    EscapeCase{"quote", "say \"hi\"", "say &quot;hi&quot;",
                               "say &amp;quot;hi&amp;quot;"},
                    EscapeCase{"apostrophe", "it's", "it&apos;s", "it&amp;apos;s"},
                    EscapeCase{"entityAlready", "&amp;", "&amp;amp;", "&amp;amp;amp;"},
                    EscapeCase{"allFive", "<&>\"'", "&lt;&amp;&gt;&quot;&apos;",
                               "&amp;lt;&amp;amp;&amp;gt;&amp;quot;&amp;apos;"},
                    // ソ and 表 end in the byte of "\" in CP932; nothing here is a
                    // markup character.
                    EscapeCase{"japanese", "ソ表示＆", "ソ表示＆", "ソ表示＆"},
                    EscapeCase{"empty", "", "", ""}),
    test::ParamName());

TEST(XmlSaveDocTest, SmallDocumentIsDeclarationLineAndOneLineOfElements)
{
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("REPORT", "");
    const XmlNode system = doc.AddNode(XmlNode(), "SYSTEM", "", "");
    doc.AddTextNode(system, "A", "1", "", "");
    doc.AddNode(XmlNode(), "LINE", "line", "1");
    doc.AddNode(XmlNode(), "NOATTR", "", "ignored");
    doc.AddTextNode(root, "EMPTY", "", "", "");
    doc.AddTextNode(system, "B", "2", "k", "v");

    // The declaration line and the one line of elements each end in CRLF.
    EXPECT_EQ(doc.SaveToBytes(),
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
              "<REPORT><SYSTEM><A>1</A><B k=\"v\">2</B></SYSTEM><LINE line=\"1\"/><NOATTR/>"
              "<EMPTY/></REPORT>\r\n");
}

TEST(XmlSaveDocTest, StandaloneAppearsOnlyWhenGiven)
{
    TXmlSaveDoc doc("1.0", "Shift_JIS", "yes");
    doc.AddRootNode("R", "");
    EXPECT_EQ(doc.SaveToBytes(),
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\" standalone=\"yes\"?>\r\n<R/>\r\n");
}

TEST(XmlSaveDocTest, NamespaceOfTheRootIsEscapedLikeAnyValue)
{
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    doc.AddRootNode("R", "urn:a&b");
    EXPECT_EQ(documentBody(doc), "<R xmlns=\"urn:a&amp;amp;b\"/>");
}

TEST(XmlSaveDocTest, JapaneseTextIsWrittenAsCp932Bytes)
{
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    // ㈱ and ① exist only in the Windows extension of Shift_JIS.
    doc.AddTextNode(root, "資産", "平成㈱①", "名", "ｶﾅ");
    EXPECT_EQ(documentBody(doc),
              "<R><\x8E\x91\x8E\x59 \x96\xBC=\"\xB6\xC5\">\x95\xBD\x90\xAC\x87\x8A\x87\x40</"
              "\x8E\x91\x8E\x59></R>");
}

// Line ends and tabs stay what they were when the file is read back: a
// parser turns a raw CR into LF (and, in attributes, raw line ends and tabs
// into spaces), so libxml2 writes those as character references.
TEST(XmlSaveDocTest, LineBreaksAndTabsSurviveReading)
{
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    doc.AddTextNode(root, "V", "a\rb\nc\td", "t", "a\rb\nc\td");
    // In text only the CR becomes a reference, while LF and tab stay raw; in the attribute all
    // three become references.
    EXPECT_EQ(documentBody(doc), "<R><V t=\"a&#13;b&#10;c&#9;d\">a&#13;b\nc\td</V></R>");
}

// How each kind of value is written, character class by character class:
// element text, attribute value and the namespace name of the root each have
// their own set of characters the file holds as references.
struct StoredFormCase {
    std::string name;
    std::string value;
    // The expected form of value as element text.
    std::string asText;
    // The expected form as an attribute value.
    std::string asAttribute;
    // The expected form as the root's namespace name.
    std::string asNamespace;

    friend void PrintTo(const StoredFormCase& c, std::ostream* out) { *out << c.name; }
};

class StoredFormTest : public testing::TestWithParam<StoredFormCase> {};

TEST_P(StoredFormTest, TextAttributeAndNamespaceEachKeepTheirOwnRules)
{
    const StoredFormCase& c = GetParam();
    {
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        const XmlNode root = doc.AddRootNode("R", "");
        doc.AddTextNode(root, "T", c.value, "", "");
        doc.AddNode(root, "A", "a", c.value);
        doc.AddTextNode(root, "B", c.value, "b", c.value);
        const std::string text = c.asText.empty() ? "<T/>" : "<T>" + c.asText + "</T>";
        const std::string both = c.asText.empty()
                                     ? "<B b=\"" + c.asAttribute + "\"/>"
                                     : "<B b=\"" + c.asAttribute + "\">" + c.asText + "</B>";
        EXPECT_EQ(documentBody(doc), cp932::fromUtf8("<R>" + text + "<A a=\"" + c.asAttribute +
                                                     "\"/>" + both + "</R>"));
    }
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    doc.AddRootNode("R", c.value);
    // An empty namespace leaves xmlns out entirely instead of writing xmlns="".
    const std::string root = c.value.empty() ? "<R/>" : "<R xmlns=\"" + c.asNamespace + "\"/>";
    EXPECT_EQ(documentBody(doc), cp932::fromUtf8(root));
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredFormTest,
    testing::Values(
        StoredFormCase{"quotes", "\"a\" 'b'", "&amp;quot;a&amp;quot; &amp;apos;b&amp;apos;",
                       "&amp;quot;a&amp;quot; &amp;apos;b&amp;apos;",
                       "&amp;quot;a&amp;quot; &amp;apos;b&amp;apos;"},
        StoredFormCase{"lineEndsAndTab", "\r\n\t", "&#13;\n\t", "&#13;&#10;&#9;", "\r\n\t"},
        StoredFormCase{"crLfInsideText", "a\r\nb", "a&#13;\nb", "a&#13;&#10;b", "a\r\nb"},
        StoredFormCase{"greaterAlone", ">", "&amp;gt;", "&amp;gt;", "&amp;gt;"},
        StoredFormCase{"allMarkup", "a&b<c>d", "a&amp;amp;b&amp;lt;c&amp;gt;d",
                       "a&amp;amp;b&amp;lt;c&amp;gt;d", "a&amp;amp;b&amp;lt;c&amp;gt;d"},
        // DEL is no control character XML refuses.
        StoredFormCase{"delete", "a\x7F", "a\x7F", "a\x7F", "a\x7F"},
        StoredFormCase{"japaneseWithMarkup", "株式会社\"Ａ&Ｂ\"ｶﾅ表ソ\r",
                       "株式会社&amp;quot;Ａ&amp;amp;Ｂ&amp;quot;ｶﾅ表ソ&#13;",
                       "株式会社&amp;quot;Ａ&amp;amp;Ｂ&amp;quot;ｶﾅ表ソ&#13;",
                       "株式会社&amp;quot;Ａ&amp;amp;Ｂ&amp;quot;ｶﾅ表ソ\r"},
        StoredFormCase{"empty", "", "", "", ""}),
    test::ParamName());

TEST(XmlSaveDocTest, AttributeNamesWithAPrefixAreWrittenAsGiven)
{
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "urn:x");
    doc.AddNode(root, "A", "xml:lang", "ja");
    doc.AddTextNode(root, "B", "t", "p:q", "1");
    doc.AddNode(root, "p:C", "xmlns", "urn:y");
    EXPECT_EQ(documentBody(doc),
              "<R xmlns=\"urn:x\"><A xml:lang=\"ja\"/><B p:q=\"1\">t</B>"
              "<p:C xmlns=\"urn:y\"/></R>");
}

// Children keep the order they were added in, also when additions to
// different parents interleave and when an element gets children again after
// a sibling branch was filled.
TEST(XmlSaveDocTest, ChildrenKeepTheirOrderWhenAdditionsInterleave)
{
    // C joins A after a3, and a4 after C; D and c1 go into C after a4 was added, yet they must
    // stay inside C, before a4. E with the default parent lands last in the root.
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    const XmlNode a = doc.AddNode(root, "A", "", "");
    doc.AddTextNode(a, "a1", "1", "", "");
    const XmlNode b = doc.AddNode(root, "B", "k", "v");
    doc.AddTextNode(b, "b1", "2", "", "");
    doc.AddTextNode(a, "a2", "3", "", "");
    doc.AddTextNode(a, "a3", "", "", "");
    const XmlNode c = doc.AddNode(a, "C", "", "");
    doc.AddTextNode(a, "a4", "4", "", "");
    doc.AddTextNode(b, "b2", "5", "", "");
    const XmlNode d = doc.AddNode(c, "D", "", "");
    doc.AddTextNode(d, "d1", "6", "", "");
    doc.AddTextNode(c, "c1", "7", "", "");
    doc.AddNode(XmlNode(), "E", "", "");
    EXPECT_EQ(documentBody(doc),
              "<R><A><a1>1</a1><a2>3</a2><a3/><C><D><d1>6</d1></D><c1>7</c1></C>"
              "<a4>4</a4></A><B k=\"v\"><b1>2</b1><b2>5</b2></B><E/></R>");
}

// Far more bytes than any buffer the writer may use, in values of many sizes,
// some of them larger than a megabyte: every byte arrives, in order, and the
// file holds what SaveToBytes returns.
TEST(XmlSaveDocTest, LargeDocumentKeepsEveryByte)
{
    // The expected body is built alongside the document, one appended piece per value.
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    std::string expected = "<R>";
    std::size_t size = 1;
    for (int row = 0; row < 400; ++row) {
        const std::string line = std::to_string(row);
        const XmlNode node = doc.AddNode(root, "ROW", "line", line);
        expected += "<ROW line=\"" + line + "\">";
        for (int field = 0; field < 5; ++field) {
            // Sizes cycle from 1 through 20, 153, 1084, 7601, 8220 and so on, all below 9000. Rows
            // 5, 102, 199, 296 and 393 get a 1500000-byte value in field 2.
            size = (size * 7 + 13) % 9000;
            const char letter = static_cast<char>('a' + (row + field) % 26);
            const std::string value(row % 97 == 5 && field == 2 ? 1500000 : size, letter);
            const std::string name = "F" + std::to_string(field);
            // The trailing & checks that escaping stays right wherever a buffer boundary falls.
            doc.AddTextNode(node, name, value + "&", "", "");
            expected += "<" + name + ">" + value + "&amp;amp;</" + name + ">";
        }
        expected += "</ROW>";
    }
    expected += "</R>";
    EXPECT_EQ(documentBody(doc), expected);

    test::TemporaryFolder folder;
    const std::string path = folder / "large.xml";
    doc.SaveToFile(path);
    // The saved file must match SaveToBytes byte for byte.
    EXPECT_EQ(test::fileText(path), doc.SaveToBytes());
}

TEST(XmlSaveDocTest, CharacterOutsideCp932IsRefusedNamingTheElement)
{
    struct Case {
        std::string name;
        std::function<void(TXmlSaveDoc&, XmlNode)> add;
    };
    const Case cases[] = {
        {"text", [](TXmlSaveDoc& d, XmlNode r) { d.AddTextNode(r, "V", "a\u00E9", "", ""); }},
        {"attribute", [](TXmlSaveDoc& d, XmlNode r) { d.AddNode(r, "V", "a", "\U0001F600"); }},
        {"invalid UTF-8", [](TXmlSaveDoc& d, XmlNode r) { d.AddTextNode(r, "V", "\xFF", "", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        const XmlNode root = doc.AddRootNode("R", "");
        try {
            c.add(doc, root);
            ADD_FAILURE() << "no exception";
        } catch (const XmlSaveError& error) {
            EXPECT_NE(std::string(error.what()).find("「V」"), std::string::npos) << error.what();
        }
        EXPECT_EQ(documentBody(doc), "<R/>") << "a refused element must not stay in the document";
    }
}

// A control character other than TAB, LF and CR would make the file
// unreadable (a NUL used to cut the value short): refused wherever it would
// go, naming the place, and the document stays as it was.
TEST(XmlSaveDocTest, ControlCharactersAreRefusedNamingWhereTheyWouldGo)
{
    // Control characters other than TAB, LF and CR, including NUL, each tried in every place a
    // value or name can go.
    const std::string characters[] = {std::string(1, '\0'), "\x01", "\x08", "\x0B", "\x0C", "\x1F"};
    struct Place {
        std::string name;
        std::function<void(TXmlSaveDoc&, XmlNode, const std::string&)> add;
        std::string where;
    };
    const Place places[] = {
        {"text",
         [](TXmlSaveDoc& d, XmlNode r, const std::string& v) {
             d.AddTextNode(r, "V", "a" + v + "b", "", "");
         },
         "要素「V」の値"},
        {"attribute of a text element",
         [](TXmlSaveDoc& d, XmlNode r, const std::string& v) {
             d.AddTextNode(r, "V", "t", "a", v);
         },
         "要素「V」の属性「a」"},
        {"attribute",
         [](TXmlSaveDoc& d, XmlNode r, const std::string& v) {
             d.AddNode(r, "V", "line", "1" + v);
         },
         "要素「V」の属性「line」"},
        {"element name",
         [](TXmlSaveDoc& d, XmlNode r, const std::string& v) { d.AddNode(r, "V" + v, "", ""); },
         "要素名「V\\x"},
        {"attribute name",
         [](TXmlSaveDoc& d, XmlNode r, const std::string& v) { d.AddNode(r, "V", "a" + v, "1"); },
         "要素「V」の属性「a\\x"},
    };
    for (const std::string& character : characters) {
        for (const Place& place : places) {
            SCOPED_TRACE(place.name + " with byte " +
                         std::to_string(static_cast<int>(character[0])));
            TXmlSaveDoc doc("1.0", "Shift_JIS", "");
            const XmlNode root = doc.AddRootNode("R", "");
            try {
                place.add(doc, root, character);
                ADD_FAILURE() << "no exception";
            } catch (const XmlSaveError& error) {
                const std::string message = error.what();
                EXPECT_TRUE(message.starts_with(place.where)) << message;
                EXPECT_TRUE(message.ends_with("に使用できない制御文字が含まれています。"))
                    << message;
                // The message must not hold the character itself; names show it escaped, as the \x
                // in the expected prefixes shows.
                EXPECT_EQ(message.find(character), std::string::npos) << "shown raw";
            }
            EXPECT_EQ(documentBody(doc), "<R/>");
        }
        // The root namespace is only checked to throw, once per character.
        SCOPED_TRACE("namespace");
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        EXPECT_THROW(doc.AddRootNode("R", "urn:" + character), XmlSaveError);
    }
    // TAB, CR, LF, Japanese text, tilde and DEL are all allowed.
    EXPECT_FALSE(hasForbiddenControlCharacter("\t\r\n漢字 ~\x7F"));
}

TEST(XmlSaveDocTest, NameTheXmlModelRejectsThrowsAndLeavesTheDocumentAsItWas)
{
    struct Case {
        std::string name;
        std::string element;
        std::string attribute;
        std::string named;  // what the message must name
    };
    const Case cases[] = {
        {"empty element", "", "", "「」"},
        {"digit first", "1A", "", "「1A」"},
        {"blank inside", "A B", "", "「A B」"},
        // Valid before escaping, not after.
        {"ampersand", "A&B", "", "「A&amp;B」"},
        {"markup", "<X>", "", "「&lt;X&gt;」"},
        {"attribute blank", "OK", "a b", "「a b」"},
        {"attribute apostrophe", "OK", "it's", "「it&apos;s」"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        const XmlNode root = doc.AddRootNode("R", "");
        // The inner try checks the message and rethrows, so EXPECT_THROW still checks the
        // exception type.
        EXPECT_THROW(
            {
                try {
                    doc.AddNode(root, c.element, c.attribute, "v");
                } catch (const XmlSaveError& error) {
                    EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos)
                        << error.what();
                    throw;
                }
            },
            XmlSaveError);
        // AddTextNode must refuse the same name, and neither call may leave anything behind.
        EXPECT_THROW(doc.AddTextNode(root, c.element, "t", c.attribute, "v"), XmlSaveError);
        EXPECT_EQ(documentBody(doc), "<R/>");
    }
}

TEST(XmlSaveDocTest, CallerErrorsThrowInsteadOfCrashing)
{
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    EXPECT_THROW(doc.AddNode(XmlNode(), "A", "", ""), XmlSaveError) << "no root yet";
    EXPECT_THROW(doc.SaveToBytes(), XmlSaveError) << "nothing to save";
    doc.AddRootNode("R", "");
    EXPECT_THROW(doc.AddTextNode(XmlNode(), "A", "t", "", ""), XmlSaveError);

    TXmlSaveDoc other("1.0", "Shift_JIS", "");
    const XmlNode foreign = other.AddRootNode("F", "");
    EXPECT_THROW(doc.AddNode(foreign, "A", "", ""), XmlSaveError);
    EXPECT_EQ(documentBody(doc), "<R/>");
    EXPECT_EQ(documentBody(other), "<F/>");
}

// The message names what was wrong and where, word for word.
TEST(XmlSaveDocTest, EachRefusalHasItsOwnMessage)
{
    struct Case {
        // The text case has both a bad value and the bad attribute name "a b", and the attribute
        // name case has a bad value as well. The messages expected here show the value is checked
        // before the attribute name, and the attribute name before the attribute value.
        std::string name;
        std::function<void(TXmlSaveDoc&, XmlNode)> add;
        std::string message;
    };
    const Case cases[] = {
        {"element name", [](TXmlSaveDoc& d, XmlNode r) { d.AddNode(r, "a b", "", ""); },
         "要素名「a b」はXMLの名前に使えません。"},
        {"element name outside CP932",
         [](TXmlSaveDoc& d, XmlNode r) { d.AddTextNode(r, "\u00E9", "", "", ""); },
         "要素名「\u00E9」にShift_JISで表せない文字があります。"},
        {"text", [](TXmlSaveDoc& d, XmlNode r) { d.AddTextNode(r, "V", "\u00E9", "a b", ""); },
         "要素「V」の値にShift_JISで表せない文字があります。"},
        {"attribute name", [](TXmlSaveDoc& d, XmlNode r) { d.AddNode(r, "V", "a<", "\u00E9"); },
         "要素「V」の属性「a&lt;」の名前はXMLの名前に使えません。"},
        {"attribute name outside CP932",
         [](TXmlSaveDoc& d, XmlNode r) { d.AddTextNode(r, "V", "", "\u00E9", ""); },
         "要素「V」の属性「\u00E9」の名前にShift_JISで表せない文字があります。"},
        {"attribute value", [](TXmlSaveDoc& d, XmlNode r) { d.AddNode(r, "V", "a", "\u00E9"); },
         "要素「V」の属性「a」にShift_JISで表せない文字があります。"},
        {"no parent", [](TXmlSaveDoc& d, XmlNode) { d.AddTextNode(XmlNode(), "V&", "", "", ""); },
         "要素「V&」の親が指定されていません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        const XmlNode root = doc.AddRootNode("R", "");
        try {
            c.add(doc, root);
            ADD_FAILURE() << "no exception";
        } catch (const XmlSaveError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(documentBody(doc), "<R/>");
    }

    // Returns "no exception" when nothing is thrown, so a failed check shows that instead of an
    // empty string.
    const auto messageOf = [](const std::function<void()>& action) -> std::string {
        try {
            action();
        } catch (const XmlSaveError& error) {
            return error.what();
        }
        return "no exception";
    };
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    EXPECT_EQ(messageOf([&] { doc.AddNode(XmlNode(), "A<", "", ""); }),
              "ルート要素がないため要素「A<」を追加できません。");
    EXPECT_EQ(messageOf([&] { (void)doc.SaveToBytes(); }),
              "ルート要素がないため中間ファイルを作成できません。");
    EXPECT_EQ(messageOf([&] { doc.AddRootNode("R", "urn:\u00E9"); }),
              "要素「R」の名前空間にShift_JISで表せない文字があります。");
    doc.AddRootNode("R", "");
    TXmlSaveDoc other("1.0", "Shift_JIS", "");
    const XmlNode foreign = other.AddRootNode("F", "");
    EXPECT_EQ(messageOf([&] { doc.AddTextNode(foreign, "X", "", "", ""); }),
              "要素「X」の親がこの文書の要素ではありません。");

    // The encoding given to the constructor is only checked when saving; SaveToFile then leaves
    // the folder empty.
    TXmlSaveDoc badDeclaration("1.0", "\u00E9", "");
    badDeclaration.AddRootNode("R", "");
    EXPECT_EQ(messageOf([&] { (void)badDeclaration.SaveToBytes(); }),
              "中間ファイルにShift_JISで表せない文字があります。");
    test::TemporaryFolder folder;
    EXPECT_EQ(messageOf([&] { badDeclaration.SaveToFile(folder / "x.xml"); }),
              "中間ファイルにShift_JISで表せない文字があります。");
    EXPECT_TRUE(entriesOf(folder.path()).empty());
}

TEST(XmlSaveDocTest, SecondRootReplacesTheFirst)
{
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    doc.AddRootNode("OLD", "");
    doc.AddNode(XmlNode(), "CHILD", "", "");
    doc.AddRootNode("NEW", "");
    doc.AddNode(XmlNode(), "X", "", "");
    EXPECT_EQ(documentBody(doc), "<NEW><X/></NEW>");
}

// --- Saving -------------------------------------------------------------

unsigned permissionsOf(const std::string& path)
{
    // Masking with 07777 keeps the permission bits, including setuid, setgid and sticky, and drops
    // the file-type bits.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sets a umask for one scope; umask returns the mask it replaced, and the destructor puts that
// mask back so later tests see the usual umask. Copying is deleted so the mask is restored only
// once.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_previous); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_previous;
};

std::unique_ptr<TXmlSaveDoc> smallDocument(const std::string& text)
{
    auto doc = std::make_unique<TXmlSaveDoc>("1.0", "Shift_JIS", "");
    const XmlNode root = doc->AddRootNode("REPORT", "");
    doc->AddTextNode(root, "V", text, "", "");
    return doc;
}

TEST(XmlSaveDocSaveTest, FileHoldsExactlyTheBytesAndANewFileFollowsTheUmask)
{
    test::TemporaryFolder folder;
    const auto doc = smallDocument("平成");
    const std::string path = folder / "out.xml";
    {
        UmaskScope mask(027);
        doc->SaveToFile(path);
    }
    EXPECT_EQ(test::fileText(path), doc->SaveToBytes());
    EXPECT_EQ(permissionsOf(path), 0640u);
    // Only out.xml remains, so no temporary file was left behind.
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out.xml"});
}

TEST(XmlSaveDocSaveTest, ReplacedFileKeepsItsPermissions)
{
    test::TemporaryFolder folder;
    const std::string path = folder.write("out.xml", "old");
    // The replaced file keeps 0604 instead of getting the mode a new file would.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    const auto doc = smallDocument("new");
    doc->SaveToFile(path);
    EXPECT_EQ(test::fileText(path), doc->SaveToBytes());
    EXPECT_EQ(permissionsOf(path), 0604u);
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out.xml"});
}

std::string saveMessage(const std::string& path, const std::string& cause)
{
    return "中間ファイル(" + path + ")を保存できませんでした。\r" + cause;
}

void expectSaveFailure(const std::string& path, const std::string& cause)
{
    // Each call saves a fresh one-element document to path.
    try {
        smallDocument("x")->SaveToFile(path);
        // FAIL returns from this helper only, not from the calling test.
        FAIL() << "no exception";
    } catch (const XmlSaveError& error) {
        EXPECT_EQ(error.what(), saveMessage(path, cause));
    }
}

TEST(XmlSaveDocSaveTest, MissingFolderIsNamedAndNothingIsCreated)
{
    test::TemporaryFolder folder;
    const std::string path = folder / "missing/out.xml";
    expectSaveFailure(path, "保存先のフォルダがありません。");
    // Not even the temporary file may appear in the parent folder.
    EXPECT_TRUE(entriesOf(folder.path()).empty());
}

// A folder without any write bit stops root too.
TEST(XmlSaveDocSaveTest, ReadOnlyFolderLeavesTheOldFileAsItWas)
{
    test::TemporaryFolder folder;
    const std::string sub = folder / "ro";
    const std::string path = sub + "/out.xml";
    std::filesystem::create_directories(sub);
    folder.write("ro/out.xml", "old bytes");
    // A folder with mode 0555 refuses writes, and the old file must stay as it was.
    ASSERT_EQ(::chmod(sub.c_str(), 0555), 0);
    expectSaveFailure(path, "保存先に書き込む権限がありません。");
    EXPECT_EQ(test::fileText(path), "old bytes");
    EXPECT_EQ(entriesOf(sub), std::set<std::string>{"out.xml"});
}

TEST(XmlSaveDocSaveTest, AFolderOfTheSameNameIsNamedAndKept)
{
    test::TemporaryFolder folder;
    const std::string path = folder / "out.xml";
    // The folder and its contents must survive the refused save.
    std::filesystem::create_directories(path);
    folder.write("out.xml/inside", "kept");
    expectSaveFailure(path, "同じ名前のフォルダがあります。");
    EXPECT_EQ(test::fileText(path + "/inside"), "kept");
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out.xml"});
}

TEST(XmlSaveDocSaveTest, AFifoOfTheSameNameIsNamedAndKept)
{
    test::TemporaryFolder folder;
    const std::string path = folder / "out.xml";
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    expectSaveFailure(path, "通常のファイルではありません（デバイス、FIFO、ソケットなど）。");
    // symlink_status checks the entry itself, so it must still be the FIFO.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(path)));
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out.xml"});
}

// Also when root runs the program, whom the permissions would not stop.
TEST(XmlSaveDocSaveTest, AReadOnlyFileIsNotReplaced)
{
    test::TemporaryFolder folder;
    const std::string path = folder.write("out.xml", "old bytes");
    // A file with mode 0444 is refused, as the comment above says even for root, and keeps its
    // bytes.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    expectSaveFailure(path, "保存先に書き込む権限がありません。");
    EXPECT_EQ(test::fileText(path), "old bytes");
}

// A file size limit makes the write fail part-way, as a full disk does. It is
// set in a child process so that the test process keeps its own limits.
TEST(XmlSaveDocSaveTest, FullDiskLeavesTheOldFileAsItWas)
{
    // The 8192-byte value passes the 1024-byte limit set in the child, so the write fails
    // part-way.
    test::TemporaryFolder folder;
    const std::string path = folder.write("out.xml", "old bytes");
    const auto doc = smallDocument(std::string(8192, 'x'));

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child only runs the save and reports the message through the pipe, then leaves with
    // _exit so no test-process cleanup runs twice.
    if (child == 0) {
        ::close(pipeFds[0]);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        std::string report = "no failure";
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            report = "setrlimit failed";
        } else {
            try {
                doc->SaveToFile(path);
            } catch (const XmlSaveError& error) {
                report = error.what();
            }
        }
        (void)!::write(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[512];
    // Reads until the child's end of the pipe closes on exit, so the whole report arrives.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have ended normally with status 0; a signal would mean the save was cut off
    // instead of failing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The cause must be the one for a full disk, and the old file and the folder must be left as
    // they were.
    EXPECT_EQ(report, saveMessage(path, "ディスクの空き容量が不足しています。"));
    EXPECT_EQ(test::fileText(path), "old bytes");
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out.xml"});
}

}  // namespace
}  // namespace rendo
