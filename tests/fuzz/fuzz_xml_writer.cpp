// Arbitrary bytes as an element name, an attribute name and value and a text,
// written through the document and through a fragment: the writer either
// refuses them with its error or saves a file that a strict XML parser reads
// back to the same values (the file holds every name and value escaped once
// more, and in CP932).
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "common/Cp932.h"
#include "export/XmlFragment.h"
#include "export/XmlSaveDoc.h"

namespace {

using rendo::TXmlSaveDoc;
using rendo::XmlNode;

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Four parts split at 0x00 0x00 (a NUL alone stays inside a part).
struct Parts {
    std::string name, attributeName, attributeValue, text;
};

Parts split(std::string_view bytes)
{
    std::string parts[4];
    std::size_t part = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (part < 3 && bytes[i] == '\0' && i + 1 < bytes.size() && bytes[i + 1] == '\0') {
            ++part;
            ++i;
            continue;
        }
        parts[part] += bytes[i];
    }
    return {parts[0], parts[1], parts[2], parts[3]};
}

// What the parser must give back for a value: escaped once, through CP932.
std::string expected(std::string_view value)
{
    return rendo::cp932::toUtf8(rendo::cp932::fromUtf8(TXmlSaveDoc::EscapeXmlText(value)));
}

// What libxml2 hands over to be freed with xmlFree.
struct XmlFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlFree>;

std::string textOf(const xmlChar* text)
{
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// Parses strictly (no recovery, no network, no entities from outside) as
// CP932, the file's real character set.
void checkReadBack(const std::string& file, const Parts& p)
{
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> parsed(
        xmlReadMemory(file.data(), static_cast<int>(file.size()), nullptr, "CP932",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    check(parsed != nullptr);
    const xmlNode* root = xmlDocGetRootElement(parsed.get());
    check(root != nullptr && textOf(root->name) == "R");
    // R holds the element twice: made in the document, then in a fragment.
    int seen = 0;
    for (const xmlNode* outer = root->children; outer != nullptr; outer = outer->next) {
        check(outer->type == XML_ELEMENT_NODE && textOf(outer->name) == expected(p.name));
        const xmlNode* inner = outer->children;
        check(inner != nullptr && inner->next == nullptr && inner->type == XML_ELEMENT_NODE);
        check(textOf(inner->name) == expected(p.name));
        for (const xmlNode* element : {outer, inner}) {
            if (p.attributeName.empty()) {
                check(element->properties == nullptr);
                continue;
            }
            const xmlAttr* attribute = element->properties;
            check(attribute != nullptr && attribute->next == nullptr);
            check(textOf(attribute->name) == expected(p.attributeName));
            const XmlText value(xmlNodeListGetString(parsed.get(), attribute->children, 1));
            check(textOf(value.get()) == expected(p.attributeValue));
        }
        const XmlText content(xmlNodeGetContent(inner));
        check(textOf(content.get()) == expected(p.text));
        ++seen;
    }
    check(seen == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Parts p = split(std::string_view(reinterpret_cast<const char*>(data), size));
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    const XmlNode root = doc.AddRootNode("R", "");
    try {
        const XmlNode outer = doc.AddNode(root, p.name, p.attributeName, p.attributeValue);
        doc.AddTextNode(outer, p.name, p.text, p.attributeName, p.attributeValue);
    } catch (const rendo::XmlSaveError&) {
        // Refused: the fragment must refuse as well.
        bool refused = false;
        try {
            auto fragment = doc.NewFragment();
            fragment->StartElement(p.name, p.attributeName, p.attributeValue);
            fragment->AddTextNode(p.name, p.text, p.attributeName, p.attributeValue);
        } catch (const rendo::XmlSaveError&) {
            refused = true;
        }
        check(refused);
        return 0;
    }
    auto fragment = doc.NewFragment();
    fragment->StartElement(p.name, p.attributeName, p.attributeValue);
    fragment->AddTextNode(p.name, p.text, p.attributeName, p.attributeValue);
    fragment->EndElement();
    doc.AddFragment(root, std::move(fragment));
    checkReadBack(doc.SaveToBytes(), p);
    return 0;
}
