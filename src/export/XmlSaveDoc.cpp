#include "export/XmlSaveDoc.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/AtomicFile.h"
#include "common/Cp932.h"
#include "export/XmlFragment.h"
#include "export/XmlText.h"

// The document is kept as compact records rather than as a general XML tree:
// a large register makes millions of elements, almost all of them leaves with
// a short value, and the file is written once, in one pass, straight to disk.
//
// How the file holds things (the importing program reads this form, and every
// earlier file had it, so it must not change by a byte):
//   - Every name and value first goes through EscapeXmlText (& < > " ' become
//     entity references). The result is then escaped once more as an XML
//     writer escapes content, so markup characters arrive escaped twice:
//     "&" is written "&amp;amp;", "<" "&amp;lt;" and so on.
//   - Element text: the second escaping also writes CR as "&#13;"; LF, TAB
//     and all other characters stay as they are.
//   - Attribute values: the second escaping also writes CR, LF and TAB as
//     "&#13;", "&#10;" and "&#9;" (a parser would turn them into spaces).
//   - The namespace name of the root (xmlns="...") gets both escapings from
//     EscapeXmlText and nothing else: line ends and tabs stay raw.
//   - Names are written as they are after EscapeXmlText (only valid XML names
//     get in, and those hold no markup characters).
//   - A name or value holding a control character other than TAB, LF and CR
//     (NUL included) is refused: XML cannot carry it, and a file holding one
//     cannot be read by the importing program.
//   - An element without children or text is written "<X/>".
//   - The root carries its namespace before any attribute; an element has at
//     most one attribute, written ' name="value"'.
//   - No whitespace between elements; the declaration, CRLF, the document
//     element and a final CRLF, all CP932.
// Escaping is done on the CP932 bytes: the characters it looks for are all
// below 0x40, which no byte of a CP932 double-byte character is.

namespace rendo {
namespace {

using namespace xmltext;

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// A child link with this bit refers to a run of leaves, with the next one to
// a fragment, with neither to an element.
constexpr std::uint32_t kRunBit = std::uint32_t{1} << 31;
constexpr std::uint32_t kFragmentBit = std::uint32_t{1} << 30;
constexpr std::uint32_t kKindBits = kRunBit | kFragmentBit;
constexpr std::uint32_t kMaxIndex = kFragmentBit - 2;
constexpr std::size_t kArenaBlock = std::size_t{1} << 20;

// Appends to a string, for SaveToBytes; FileSink is the other output.
class StringOut {
public:
    explicit StringOut(std::string& out) : m_out(out) {}
    void append(std::string_view bytes) { m_out.append(bytes); }
    void append(char c) { m_out.push_back(c); }
    bool failed() const { return false; }

private:
    std::string& m_out;
};

}  // namespace

bool hasForbiddenControlCharacter(std::string_view text)
{
    for (const char c : text) {
        if (isForbiddenControl(c)) {
            return true;
        }
    }
    return false;
}

struct TXmlSaveDoc::Document {
    // Looks names up by string_view without making a string.
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };

    // An element that may have children: the root and what AddNode makes.
    // Its address is the caller's handle, so it lives in a deque.
    struct Element {
        const Document* owner;
        std::uint32_t index;
        std::uint32_t name;
        std::uint32_t attributeName = kNone;
        std::uint32_t firstChild = kNone;
        std::uint32_t lastChild = kNone;
        std::uint32_t next = kNone;
        std::string attributeValue;  // final form
    };
    // An element made by AddTextNode: it never has children. Its attribute
    // value and text follow each other in the arena, in final form.
    struct Leaf {
        std::uint32_t name;
        std::uint32_t attributeName;
        std::uint32_t attributeLength;
        // Length of the text plus one; 0 when the element has no text at all.
        std::uint32_t textLengthPlusOne;
    };
    // Leaves added one after another to the same parent, whose values lie
    // one after another in one arena block.
    struct Run {
        std::uint32_t firstLeaf;
        std::uint32_t leafCount;
        std::uint32_t next;
        std::uint32_t block;
        std::uint32_t offset;
    };
    using Name = CheckedName;
    // Elements written out already, with the link to the next child.
    struct Fragment {
        std::unique_ptr<XmlFragment> content;
        std::uint32_t next;
    };
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t capacity;
        std::size_t used;
    };

    std::string version;
    std::string encoding;
    std::string standalone;

    std::vector<Name> names;
    std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>> nameIds;
    std::deque<Element> elements;
    std::deque<Leaf> leaves;
    std::deque<Run> runs;
    std::deque<Fragment> fragments;
    std::vector<Block> blocks;
    std::uint32_t root = kNone;
    std::optional<std::string> rootNamespace;
    // The run that the next leaf may extend: its values end the arena.
    std::uint32_t tailRun = kNone;

    // The escaped name, checked once: it must be an XML name and have a CP932
    // form. what() names it in a message.
    template <typename What>
    std::uint32_t internName(std::string_view raw, What what)
    {
        if (auto found = nameIds.find(raw); found != nameIds.end()) {
            return found->second;
        }
        CheckedName checked = checkedName(raw, what);
        if (names.size() >= kMaxIndex) {
            throw XmlSaveError("要素を追加できませんでした。");
        }
        const auto id = static_cast<std::uint32_t>(names.size());
        names.push_back(std::move(checked));
        nameIds.emplace(std::string(raw), id);
        return id;
    }

    std::uint32_t elementName(std::string_view raw) { return internName(raw, elementNameText); }

    std::uint32_t attributeName(std::uint32_t element, std::string_view raw)
    {
        return internName(raw, [&](const std::string& escaped) {
            return attributeNameText(names[element].utf8, escaped);
        });
    }

    // A handed-in node must be an element of this document.
    Element& parentOf(XmlNode parent, std::string_view childName)
    {
        auto* element = static_cast<Element*>(parent.element());
        if (element == nullptr) {
            if (root == kNone) {
                throw XmlSaveError("ルート要素がないため要素" + quoted(childName) +
                                   "を追加できません。");
            }
            return elements[root];
        }
        if (element->owner != this) {
            throw XmlSaveError("要素" + quoted(childName) + "の親がこの文書の要素ではありません。");
        }
        return *element;
    }

    void link(Element& parent, std::uint32_t child)
    {
        if (parent.lastChild == kNone) {
            parent.firstChild = child;
        } else if ((parent.lastChild & kRunBit) != 0) {
            runs[parent.lastChild & ~kKindBits].next = child;
        } else if ((parent.lastChild & kFragmentBit) != 0) {
            fragments[parent.lastChild & ~kKindBits].next = child;
        } else {
            elements[parent.lastChild].next = child;
        }
        parent.lastChild = child;
    }

    Element& newElement(std::uint32_t name)
    {
        if (elements.size() >= kMaxIndex) {
            throw XmlSaveError("要素を追加できませんでした。");
        }
        const auto index = static_cast<std::uint32_t>(elements.size());
        return elements.emplace_back(Element{this, index, name, kNone, kNone, kNone, kNone, {}});
    }

    // Room for size bytes in one block; a value larger than a block gets a
    // block of its own. Blocks never move, and no block is ever copied.
    char* allocate(std::size_t size, std::uint32_t& block, std::uint32_t& offset)
    {
        if (blocks.empty() || blocks.back().capacity - blocks.back().used < size) {
            const std::size_t capacity = std::max(size, kArenaBlock);
            blocks.push_back(Block{std::make_unique<char[]>(capacity), capacity, 0});
        }
        Block& last = blocks.back();
        block = static_cast<std::uint32_t>(blocks.size() - 1);
        offset = static_cast<std::uint32_t>(last.used);
        last.used += size;
        return last.data.get() + offset;
    }

    void addLeaf(Element& parent, Leaf leaf, std::string_view attribute, std::string_view text,
                 const std::string& elementNameForMessage)
    {
        const std::size_t attributeSize = escapedSize(attribute, ValueKind::Attribute);
        const std::size_t textSize = escapedSize(text, ValueKind::Text);
        if (attributeSize >= kMaxIndex || textSize >= kMaxIndex || leaves.size() >= kMaxIndex ||
            runs.size() >= kMaxIndex) {
            throw XmlSaveError("要素" + quoted(elementNameForMessage) +
                               "の値を設定できませんでした。");
        }
        const bool roomInTail = !blocks.empty() && blocks.back().capacity - blocks.back().used >=
                                                       attributeSize + textSize;
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        char* out = allocate(attributeSize + textSize, block, offset);
        out = writeEscaped(out, attribute, ValueKind::Attribute);
        writeEscaped(out, text, ValueKind::Text);
        leaf.attributeLength = static_cast<std::uint32_t>(attributeSize);
        if (leaf.textLengthPlusOne != 0) {
            leaf.textLengthPlusOne = static_cast<std::uint32_t>(textSize + 1);
        }
        leaves.push_back(leaf);

        if (roomInTail && tailRun != kNone && parent.lastChild == (tailRun | kRunBit)) {
            ++runs[tailRun].leafCount;
            return;
        }
        tailRun = static_cast<std::uint32_t>(runs.size());
        runs.push_back(Run{static_cast<std::uint32_t>(leaves.size() - 1), 1, kNone, block, offset});
        link(parent, tailRun | kRunBit);
    }

    std::string declaration() const
    {
        std::string text = "<?xml version=\"" + version + "\" encoding=\"" + encoding + "\"";
        if (!standalone.empty()) {
            text += " standalone=\"" + standalone + "\"";
        }
        text += "?>";
        try {
            return cp932::fromUtf8(text);
        } catch (const Cp932Error&) {
            throw XmlSaveError("中間ファイルにShift_JISで表せない文字があります。");
        }
    }

    // What must hold before anything is written.
    std::string checkedDeclaration() const
    {
        if (root == kNone) {
            throw XmlSaveError("ルート要素がないため中間ファイルを作成できません。");
        }
        return declaration();
    }

    // The start tag without its end: ">" or "/>" follows.
    template <typename Out>
    void startTag(Out& out, const Element& element) const
    {
        out.append('<');
        out.append(names[element.name].cp932);
        if (element.index == root && rootNamespace) {
            out.append(" xmlns=\"");
            out.append(*rootNamespace);
            out.append('"');
        }
        if (element.attributeName != kNone) {
            out.append(' ');
            out.append(names[element.attributeName].cp932);
            out.append("=\"");
            out.append(element.attributeValue);
            out.append('"');
        }
    }

    template <typename Out>
    void openTag(Out& out, const Element& element) const
    {
        startTag(out, element);
        out.append(element.firstChild == kNone ? std::string_view("/>") : std::string_view(">"));
    }

    template <typename Out>
    void closeTag(Out& out, std::uint32_t name) const
    {
        out.append("</");
        out.append(names[name].cp932);
        out.append('>');
    }

    template <typename Out>
    void writeRun(Out& out, const Run& run) const
    {
        const char* value = blocks[run.block].data.get() + run.offset;
        for (std::uint32_t i = 0; i < run.leafCount; ++i) {
            const Leaf& leaf = leaves[run.firstLeaf + i];
            const std::string& name = names[leaf.name].cp932;
            out.append('<');
            out.append(name);
            if (leaf.attributeName != kNone) {
                out.append(' ');
                out.append(names[leaf.attributeName].cp932);
                out.append("=\"");
                out.append(std::string_view(value, leaf.attributeLength));
                out.append('"');
            }
            value += leaf.attributeLength;
            if (leaf.textLengthPlusOne == 0) {
                out.append("/>");
                continue;
            }
            const std::size_t textLength = leaf.textLengthPlusOne - 1;
            out.append('>');
            out.append(std::string_view(value, textLength));
            value += textLength;
            closeTag(out, leaf.name);
        }
    }

    // The elements from the root down along the last children: the only
    // ones a document being saved can still add to.
    std::vector<std::uint32_t> lastPath() const
    {
        std::vector<std::uint32_t> path{root};
        for (std::uint32_t child = elements[root].lastChild;
             child != kNone && (child & kKindBits) == 0; child = elements[child].lastChild) {
            path.push_back(child);
        }
        return path;
    }

    // A save under way: what is added goes straight to the file.
    // (No member initialisers: the type must be complete for the optional
    // below.)
    struct Stream {
        FileSink* sink;
        // The open elements, the root first.
        std::vector<std::uint32_t> open;
        // The innermost open element's start tag still lacks its end.
        bool startTagOpen;
        // A fragment writing into the file now; nothing else may.
        const XmlFragment* live;
    };
    std::optional<Stream> stream;

    // The document as the file holds it. With saving, the elements of the
    // last path are left open for what the save adds (their indices go to
    // saving->open) and the final line end waits for the end of the save.
    template <typename Out>
    void write(Out& out, const std::string& declarationBytes, Stream* saving = nullptr) const;

    // Elements added while the document was being saved went to that file
    // only: the document no longer holds all of its file.
    bool madeWhileSaving = false;

    void refuseWhenWrittenAway() const
    {
        if (madeWhileSaving) {
            throw XmlSaveError("中間ファイルの内容はすでに書き出されています。");
        }
    }

    void refuseWhileLive(std::string_view what) const
    {
        if (stream && stream->live != nullptr) {
            throw XmlSaveError("要素" + quoted(what) +
                               "を追加できません。書き込み中の要素があります。");
        }
    }

    // Makes parent the innermost open element of the file: the elements
    // after it are ended, its start tag is ended. Only an element of the open
    // path can take children while the document is being saved.
    void openFor(const Element& parent, std::string_view childName)
    {
        Stream& s = *stream;
        auto at = std::find(s.open.begin(), s.open.end(), parent.index);
        if (at == s.open.end()) {
            throw XmlSaveError("要素" + quoted(childName) + "を追加できません。親の要素" +
                               quoted(names[parent.name].utf8) + "は書き終えています。");
        }
        while (s.open.back() != parent.index) {
            if (s.startTagOpen) {
                s.sink->append("/>");
                s.startTagOpen = false;
            } else {
                closeTag(*s.sink, elements[s.open.back()].name);
            }
            s.open.pop_back();
        }
        if (s.startTagOpen) {
            s.sink->append('>');
            s.startTagOpen = false;
        }
    }

    void finishStream()
    {
        Stream& s = *stream;
        while (!s.open.empty()) {
            if (s.startTagOpen) {
                s.sink->append("/>");
                s.startTagOpen = false;
            } else {
                closeTag(*s.sink, elements[s.open.back()].name);
            }
            s.open.pop_back();
        }
        s.sink->append("\r\n");
    }
};

template <typename Out>
void TXmlSaveDoc::Document::write(Out& out, const std::string& declarationBytes,
                                  Stream* saving) const
{
    out.append(declarationBytes);
    out.append("\r\n");
    const std::vector<std::uint32_t> path = saving ? lastPath() : std::vector<std::uint32_t>{};
    // Leaves the elements of the path open; true when the rest of the
    // document is the save's.
    auto leftOpen = [&](const std::vector<std::pair<std::uint32_t, std::uint32_t>>& open,
                        std::uint32_t index, bool unended) {
        if (saving == nullptr || std::find(path.begin(), path.end(), index) == path.end()) {
            return false;
        }
        for (const auto& entry : open) {
            saving->open.push_back(entry.first);
        }
        if (unended) {
            saving->open.push_back(index);
            saving->startTagOpen = true;
        }
        return true;
    };
    // Depth first without recursion: each open element with the link to
    // its next child still to write.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> open;
    const Element& top = elements[root];
    if (top.firstChild == kNone && leftOpen(open, root, true)) {
        startTag(out, top);
        return;
    }
    openTag(out, top);
    if (top.firstChild != kNone) {
        open.emplace_back(root, top.firstChild);
    }
    while (!open.empty() && !out.failed()) {
        auto& [index, child] = open.back();
        if (child == kNone) {
            if (leftOpen(open, index, false)) {
                return;
            }
            closeTag(out, elements[index].name);
            open.pop_back();
            continue;
        }
        if ((child & kRunBit) != 0) {
            const Run& run = runs[child & ~kKindBits];
            child = run.next;
            writeRun(out, run);
            continue;
        }
        if ((child & kFragmentBit) != 0) {
            const Fragment& fragment = fragments[child & ~kKindBits];
            child = fragment.next;
            fragment.content->copyTo([&](std::string_view bytes) { out.append(bytes); });
            continue;
        }
        const Element& element = elements[child];
        child = element.next;
        if (element.firstChild == kNone && leftOpen(open, element.index, true)) {
            startTag(out, element);
            return;
        }
        openTag(out, element);
        if (element.firstChild != kNone) {
            open.emplace_back(element.index, element.firstChild);
        }
    }
    out.append("\r\n");
}

TXmlSaveDoc::TXmlSaveDoc(std::string_view version, std::string_view encoding,
                         std::string_view standalone)
    : m_document(std::make_unique<Document>())
{
    m_document->version = version;
    m_document->encoding = encoding;
    m_document->standalone = standalone;
}

TXmlSaveDoc::~TXmlSaveDoc() = default;

XmlNode TXmlSaveDoc::AddRootNode(std::string_view name, std::string_view namespaceUri)
{
    Document& doc = *m_document;
    const std::uint32_t id = doc.elementName(name);
    std::optional<std::string> uri;
    if (!namespaceUri.empty()) {
        const Cp932Value value(namespaceUri,
                               [&] { return "要素" + quoted(doc.names[id].utf8) + "の名前空間"; });
        uri = escapedString(value.bytes(), ValueKind::Namespace);
    }
    // A second root replaces the first, which takes its children with it.
    Document::Element& root = doc.newElement(id);
    doc.root = root.index;
    doc.rootNamespace = std::move(uri);
    return XmlNode(&root);
}

XmlNode TXmlSaveDoc::AddNode(XmlNode parent, std::string_view name, std::string_view attributeName,
                             std::string_view attributeValue)
{
    Document& doc = *m_document;
    Document::Element& parentElement = doc.parentOf(parent, name);
    const std::uint32_t id = doc.elementName(name);
    std::uint32_t attribute = kNone;
    std::string value;
    if (!attributeName.empty()) {
        attribute = doc.attributeName(id, attributeName);
        const Cp932Value encoded(attributeValue, [&] {
            return "要素" + quoted(doc.names[id].utf8) + "の属性" +
                   quoted(EscapeXmlText(attributeName));
        });
        value = escapedString(encoded.bytes(), ValueKind::Attribute);
    }
    doc.refuseWhileLive(name);
    if (doc.stream) {
        doc.openFor(parentElement, name);
    }
    Document::Element& element = doc.newElement(id);
    element.attributeName = attribute;
    element.attributeValue = std::move(value);
    doc.link(parentElement, element.index);
    if (doc.stream) {
        doc.startTag(*doc.stream->sink, element);
        doc.stream->open.push_back(element.index);
        doc.stream->startTagOpen = true;
        doc.madeWhileSaving = true;
    }
    return XmlNode(&element);
}

void TXmlSaveDoc::AddTextNode(XmlNode parent, std::string_view name, std::string_view text,
                              std::string_view attributeName, std::string_view attributeValue)
{
    if (!parent) {
        throw XmlSaveError("要素" + quoted(name) + "の親が指定されていません。");
    }
    Document& doc = *m_document;
    Document::Element& parentElement = doc.parentOf(parent, name);
    const std::uint32_t id = doc.elementName(name);
    const Cp932Value textValue(text, [&] { return "要素" + quoted(doc.names[id].utf8) + "の値"; });
    Document::Leaf leaf{id, kNone, 0, text.empty() ? 0u : 1u};
    std::optional<Cp932Value> attribute;
    if (!attributeName.empty()) {
        leaf.attributeName = doc.attributeName(id, attributeName);
        attribute.emplace(attributeValue, [&] {
            return "要素" + quoted(doc.names[id].utf8) + "の属性" +
                   quoted(EscapeXmlText(attributeName));
        });
    }
    doc.refuseWhileLive(name);
    if (!doc.stream) {
        doc.addLeaf(parentElement, leaf, attribute ? attribute->bytes() : std::string_view(),
                    textValue.bytes(), doc.names[id].utf8);
        return;
    }
    // Written at once, never kept.
    doc.openFor(parentElement, name);
    FileSink& out = *doc.stream->sink;
    out.append('<');
    out.append(doc.names[id].cp932);
    if (attribute) {
        out.append(' ');
        out.append(doc.names[leaf.attributeName].cp932);
        out.append("=\"");
        out.append(escapedString(attribute->bytes(), ValueKind::Attribute));
        out.append('"');
    }
    if (text.empty()) {
        out.append("/>");
    } else {
        out.append('>');
        out.append(escapedString(textValue.bytes(), ValueKind::Text));
        doc.closeTag(out, id);
    }
    doc.madeWhileSaving = true;
}

void TXmlSaveDoc::AddFragment(XmlNode parent, std::unique_ptr<XmlFragment> fragment)
{
    Document& doc = *m_document;
    Document::Element& parentElement = doc.parentOf(parent, "");
    if (!fragment || !fragment->complete()) {
        throw XmlSaveError("終了していない要素があります。");
    }
    if (doc.stream && doc.stream->live == fragment.get()) {
        // Written into the file already.
        doc.stream->live = nullptr;
        return;
    }
    doc.refuseWhileLive("");
    if (fragment->empty()) {
        return;
    }
    if (doc.stream) {
        doc.openFor(parentElement, "");
        fragment->copyTo([&](std::string_view bytes) { doc.stream->sink->append(bytes); });
        doc.madeWhileSaving = true;
        return;
    }
    if (doc.fragments.size() >= kMaxIndex) {
        throw XmlSaveError("要素を追加できませんでした。");
    }
    const auto index = static_cast<std::uint32_t>(doc.fragments.size());
    doc.fragments.push_back(Document::Fragment{std::move(fragment), kNone});
    doc.link(parentElement, index | kFragmentBit);
}

std::unique_ptr<XmlFragment> TXmlSaveDoc::NewFragment() const
{
    return std::make_unique<XmlFragment>(m_spoolFolder);
}

std::unique_ptr<XmlFragment> TXmlSaveDoc::NewFragmentInPlace(XmlNode parent)
{
    Document& doc = *m_document;
    Document::Element& parentElement = doc.parentOf(parent, "");
    if (!doc.stream || doc.stream->live != nullptr ||
        std::find(doc.stream->open.begin(), doc.stream->open.end(), parentElement.index) ==
            doc.stream->open.end()) {
        return NewFragment();
    }
    const std::uint32_t index = parentElement.index;
    std::unique_ptr<XmlFragment> fragment(new XmlFragment(
        *doc.stream->sink, [&doc, index] { doc.openFor(doc.elements[index], ""); }));
    doc.stream->live = fragment.get();
    doc.madeWhileSaving = true;
    return fragment;
}

bool TXmlSaveDoc::Saving() const
{
    return m_document->stream.has_value();
}

void TXmlSaveDoc::SetSpoolFolder(const std::string& folder)
{
    m_spoolFolder = folder;
}

std::string TXmlSaveDoc::EscapeXmlText(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // One pass gives the same result as the five replacements in turn with
    // "&" first: no replacement produces a character a later one looks for.
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string TXmlSaveDoc::SaveToBytes() const
{
    m_document->refuseWhenWrittenAway();
    const std::string declaration = m_document->checkedDeclaration();
    std::string bytes;
    StringOut out(bytes);
    m_document->write(out, declaration);
    return bytes;
}

void TXmlSaveDoc::SaveToFile(const std::string& path) const
{
    m_document->refuseWhenWrittenAway();
    const std::string declaration = m_document->checkedDeclaration();
    const std::string what = "中間ファイル(" + path + ")を保存できませんでした。\r";
    if (path.empty()) {
        throw XmlSaveError(what + "保存先のファイル名がありません。");
    }
    const int error =
        writeFileAtomically(path, [&](FileSink& sink) { m_document->write(sink, declaration); });
    if (error != 0) {
        throw XmlSaveError(what + writeFailureReason(error));
    }
}

void TXmlSaveDoc::SaveToFile(const std::string& path, const std::function<void()>& complete)
{
    Document& doc = *m_document;
    doc.refuseWhenWrittenAway();
    const std::string declaration = doc.checkedDeclaration();
    const std::string what = "中間ファイル(" + path + ")を保存できませんでした。\r";
    if (path.empty()) {
        throw XmlSaveError(what + "保存先のファイル名がありません。");
    }
    if (doc.stream) {
        throw XmlSaveError(what + "保存中の文書です。");
    }
    // The save's state lives only as long as the file it writes into.
    struct EndOfSave {
        std::optional<Document::Stream>& stream;
        ~EndOfSave() { stream.reset(); }
    } endOfSave{doc.stream};
    const int error = writeFileAtomically(path, [&](FileSink& sink) {
        doc.stream.emplace(Document::Stream{&sink, {}, false, nullptr});
        doc.write(sink, declaration, &*doc.stream);
        if (complete) {
            complete();
        }
        doc.refuseWhileLive("");
        doc.finishStream();
    });
    if (error != 0) {
        throw XmlSaveError(what + writeFailureReason(error));
    }
}

}  // namespace rendo
