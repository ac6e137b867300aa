/*
 * Turns the writer's names and values into the bytes the intermediate file holds, and builds its
 * message texts, so the document and its fragments give identical output. escapedSize and
 * writeEscaped apply finalEscape in two passes, sizing and then filling, so escapedString
 * allocates once.
 */
#include "export/XmlText.h"

#include <libxml/tree.h>

#include <cstdio>
#include <cstring>

namespace rendo::xmltext {

const char* finalEscape(char c, ValueKind kind)
{
    // Markup characters come out escaped twice, so '&' becomes the nine bytes &amp;amp;. CR stays
    // as &#13; except in a namespace. LF and TAB become references only in attributes, where an
    // XML reader would otherwise turn them into spaces.
    switch (c) {
        case '&':
            return "&amp;amp;";
        case '<':
            return "&amp;lt;";
        case '>':
            return "&amp;gt;";
        case '"':
            return "&amp;quot;";
        case '\'':
            return "&amp;apos;";
        case '\r':
            return kind == ValueKind::Namespace ? nullptr : "&#13;";
        case '\n':
            return kind == ValueKind::Attribute ? "&#10;" : nullptr;
        case '\t':
            return kind == ValueKind::Attribute ? "&#9;" : nullptr;
        default:
            return nullptr;
    }
}

std::size_t escapedSize(std::string_view bytes, ValueKind kind)
{
    // Example: "a&b" as text counts 1 + 9 + 1 = 11 bytes.
    std::size_t size = 0;
    for (char c : bytes) {
        const char* replacement = finalEscape(c, kind);
        size += replacement == nullptr ? 1 : std::strlen(replacement);
    }
    return size;
}

char* writeEscaped(char* out, std::string_view bytes, ValueKind kind)
{
    for (char c : bytes) {
        if (const char* replacement = finalEscape(c, kind)) {
            const std::size_t length = std::strlen(replacement);
            std::memcpy(out, replacement, length);
            out += length;
        } else {
            *out++ = c;
        }
    }
    return out;
}

std::string escapedString(std::string_view bytes, ValueKind kind)
{
    std::string result(escapedSize(bytes, kind), '\0');
    writeEscaped(result.data(), bytes, kind);
    return result;
}

std::string quoted(std::string_view name)
{
    return "「" + std::string(name) + "」";
}

std::string shownName(std::string_view name)
{
    std::string shown;
    for (char c : name) {
        if (isForbiddenControl(c)) {
            char code[8];
            // A byte 0x01 is shown as the four characters \x01, and eight bytes hold that and its
            // terminator.
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
            shown += code;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string controlCharacterMessage(const std::string& where)
{
    return where + "に使用できない制御文字が含まれています。";
}

bool isXmlName(const std::string& escaped)
{
    // libxml2 returns 0 for a valid name, and the argument 0 refuses leading and trailing spaces.
    return xmlValidateName(reinterpret_cast<const xmlChar*>(escaped.c_str()), 0) == 0;
}

}  // namespace rendo::xmltext
