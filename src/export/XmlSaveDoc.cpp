#include "export/XmlSaveDoc.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

#include "common/AtomicFile.h"
#include "common/Cp932.h"

namespace rendo {
namespace {

const xmlChar* xmlText(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

using NodeOwner = std::unique_ptr<xmlNode, decltype(&xmlFreeNode)>;

xmlNodePtr asXmlNode(XmlNode node)
{
    return static_cast<xmlNodePtr>(node.element());
}

std::string elementName(const xmlNode* element)
{
    return reinterpret_cast<const char*>(element->name);
}

std::string quoted(std::string_view name)
{
    return "「" + std::string(name) + "」";
}

void checkName(const std::string& escapedName, const std::string& what)
{
    if (xmlValidateName(xmlText(escapedName), 0) != 0) {
        throw XmlSaveError(what + "はXMLの名前に使えません。");
    }
}

// Checked when a value enters the document, so that the message can name the
// element; saving converts once more.
void checkEncodable(const std::string& value, const std::string& what)
{
    try {
        (void)cp932::fromUtf8(value);
    } catch (const Cp932Error&) {
        throw XmlSaveError(what + "にShift_JISで表せない文字があります。");
    }
}

std::string saveFailureCause(int error)
{
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "保存先のフォルダがありません。";
        case EACCES:
        case EPERM:
        case EROFS:
            return "保存先に書き込む権限がありません。";
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "ディスクの空き容量が不足しています。";
        default:
            return std::generic_category().message(error);
    }
}

}  // namespace

struct TXmlSaveDoc::Document {
    xmlDocPtr doc = nullptr;
    std::string declaration;

    ~Document()
    {
        if (doc != nullptr) {
            xmlFreeDoc(doc);
        }
    }

    NodeOwner newElement(std::string_view name)
    {
        const std::string escaped = EscapeXmlText(name);
        checkName(escaped, "要素名" + quoted(escaped));
        checkEncodable(escaped, "要素名" + quoted(escaped));
        NodeOwner node(xmlNewDocNode(doc, nullptr, xmlText(escaped), nullptr), &xmlFreeNode);
        if (!node) {
            throw XmlSaveError("要素" + quoted(escaped) + "を作成できませんでした。");
        }
        return node;
    }

    // The child goes into the tree only when it is complete, so that a
    // failure leaves no half-made element behind.
    static xmlNodePtr append(xmlNodePtr parent, NodeOwner child)
    {
        xmlNodePtr added = xmlAddChild(parent, child.get());
        if (added == nullptr) {
            throw XmlSaveError("要素を追加できませんでした。");
        }
        child.release();
        return added;
    }

    void setAttribute(xmlNodePtr element, std::string_view name, std::string_view value)
    {
        if (name.empty()) {
            return;
        }
        const std::string escapedName = EscapeXmlText(name);
        const std::string escapedValue = EscapeXmlText(value);
        const std::string what =
            "要素" + quoted(elementName(element)) + "の属性" + quoted(escapedName);
        checkName(escapedName, what + "の名前");
        checkEncodable(escapedName, what + "の名前");
        checkEncodable(escapedValue, what);
        if (xmlSetProp(element, xmlText(escapedName), xmlText(escapedValue)) == nullptr) {
            throw XmlSaveError(what + "を設定できませんでした。");
        }
    }

    // A handed-in node must be an element of this document.
    xmlNodePtr parentOf(XmlNode parent, std::string_view childName) const
    {
        xmlNodePtr node = asXmlNode(parent);
        if (node == nullptr) {
            node = xmlDocGetRootElement(doc);
            if (node == nullptr) {
                throw XmlSaveError("ルート要素がないため要素" + quoted(childName) +
                                   "を追加できません。");
            }
        }
        if (node->type != XML_ELEMENT_NODE || node->doc != doc) {
            throw XmlSaveError("要素" + quoted(childName) + "の親がこの文書の要素ではありません。");
        }
        return node;
    }
};

TXmlSaveDoc::TXmlSaveDoc(std::string_view version, std::string_view encoding,
                         std::string_view standalone)
    : m_document(std::make_unique<Document>())
{
    xmlInitParser();
    const std::string versionText(version);
    m_document->doc = xmlNewDoc(xmlText(versionText));
    if (m_document->doc == nullptr) {
        throw XmlSaveError("XML文書を作成できませんでした。");
    }
    // Without an encoding libxml2 writes attribute values outside ASCII as
    // character references; the text is UTF-8 until the final conversion.
    m_document->doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    m_document->declaration =
        "<?xml version=\"" + versionText + "\" encoding=\"" + std::string(encoding) + "\"";
    if (!standalone.empty()) {
        m_document->declaration += " standalone=\"" + std::string(standalone) + "\"";
    }
    m_document->declaration += "?>";
}

TXmlSaveDoc::~TXmlSaveDoc() = default;

XmlNode TXmlSaveDoc::AddRootNode(std::string_view name, std::string_view namespaceUri)
{
    NodeOwner root = m_document->newElement(name);
    if (!namespaceUri.empty()) {
        // libxml2 writes a namespace name as it is, without the escaping it
        // gives attribute values, so the second escaping is done here.
        const std::string uri = EscapeXmlText(EscapeXmlText(namespaceUri));
        checkEncodable(uri, "要素" + quoted(elementName(root.get())) + "の名前空間");
        xmlNsPtr ns = xmlNewNs(root.get(), xmlText(uri), nullptr);
        if (ns == nullptr) {
            throw XmlSaveError("要素" + quoted(elementName(root.get())) +
                               "の名前空間を設定できませんでした。");
        }
        xmlSetNs(root.get(), ns);
    }
    // A second root replaces the first, which takes its children with it.
    xmlNodePtr added = root.release();
    if (xmlNodePtr previous = xmlDocSetRootElement(m_document->doc, added)) {
        xmlUnlinkNode(previous);
        xmlFreeNode(previous);
    }
    return XmlNode(added);
}

XmlNode TXmlSaveDoc::AddNode(XmlNode parent, std::string_view name, std::string_view attributeName,
                             std::string_view attributeValue)
{
    xmlNodePtr parentNode = m_document->parentOf(parent, name);
    NodeOwner element = m_document->newElement(name);
    m_document->setAttribute(element.get(), attributeName, attributeValue);
    return XmlNode(Document::append(parentNode, std::move(element)));
}

void TXmlSaveDoc::AddTextNode(XmlNode parent, std::string_view name, std::string_view text,
                              std::string_view attributeName, std::string_view attributeValue)
{
    if (!parent) {
        throw XmlSaveError("要素" + quoted(name) + "の親が指定されていません。");
    }
    xmlNodePtr parentNode = m_document->parentOf(parent, name);
    NodeOwner element = m_document->newElement(name);
    const std::string escaped = EscapeXmlText(text);
    checkEncodable(escaped, "要素" + quoted(elementName(element.get())) + "の値");
    // No text node for an empty text, so that the element is written empty.
    if (!escaped.empty()) {
        // A text node takes its content literally; the serialiser escapes it.
        NodeOwner textNode(xmlNewDocText(m_document->doc, xmlText(escaped)), &xmlFreeNode);
        if (!textNode) {
            throw XmlSaveError("要素" + quoted(elementName(element.get())) +
                               "の値を設定できませんでした。");
        }
        Document::append(element.get(), std::move(textNode));
    }
    m_document->setAttribute(element.get(), attributeName, attributeValue);
    Document::append(parentNode, std::move(element));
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
    xmlNodePtr root = xmlDocGetRootElement(m_document->doc);
    if (root == nullptr) {
        throw XmlSaveError("ルート要素がないため中間ファイルを作成できません。");
    }
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    if (!buffer) {
        throw XmlSaveError("中間ファイルの内容を作成できませんでした。");
    }
    // Only the document element: the declaration is ours (CP932 is not what
    // libxml2 would convert to), and no indentation or line ends are added.
    xmlSaveCtxtPtr context = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_DECL);
    if (context == nullptr) {
        throw XmlSaveError("中間ファイルの内容を作成できませんでした。");
    }
    const long started = xmlSaveTree(context, root);
    if (xmlSaveClose(context) < 0 || started < 0) {
        throw XmlSaveError("中間ファイルの内容を作成できませんでした。");
    }
    const std::string utf8(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                           static_cast<std::size_t>(xmlBufferLength(buffer.get())));
    try {
        return cp932::fromUtf8(m_document->declaration) + "\r\n" + cp932::fromUtf8(utf8) + "\r\n";
    } catch (const Cp932Error&) {
        throw XmlSaveError("中間ファイルにShift_JISで表せない文字があります。");
    }
}

void TXmlSaveDoc::SaveToFile(const std::string& path) const
{
    const std::string bytes = SaveToBytes();
    const std::string what = "中間ファイル(" + path + ")を保存できませんでした。\r";
    if (path.empty()) {
        throw XmlSaveError(what + "保存先のファイル名がありません。");
    }
    if (int error = writeFileAtomically(path, bytes); error != 0) {
        throw XmlSaveError(what + saveFailureCause(error));
    }
}

}  // namespace rendo
