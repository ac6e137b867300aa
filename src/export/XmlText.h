#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/Cp932.h"
#include "export/XmlSaveDoc.h"

// How the intermediate file writes names and values, shared by the document
// (TXmlSaveDoc) and the fragments it takes (XmlFragment), so that both give
// the same bytes. See XmlSaveDoc.cpp for the form the file keeps.
namespace rendo::xmltext {

enum class ValueKind { Text, Attribute, Namespace };

// What a character turns into after both escapings, or null when it stays.
const char* finalEscape(char c, ValueKind kind);
std::size_t escapedSize(std::string_view bytes, ValueKind kind);
char* writeEscaped(char* out, std::string_view bytes, ValueKind kind);
std::string escapedString(std::string_view bytes, ValueKind kind);

// 「name」 for a message.
std::string quoted(std::string_view name);

// A character below U+0020 that XML cannot carry: all but TAB, LF and CR.
constexpr bool isForbiddenControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// A name for a message, its control characters shown as "\x01".
std::string shownName(std::string_view name);
std::string controlCharacterMessage(const std::string& where);

// A value as the file holds it before the second escaping: CP932. A value
// the file cannot carry is refused; the message names where it was to go.
class Cp932Value {
public:
    template <typename What>
    Cp932Value(std::string_view utf8, What what)
    {
        // One pass over the bytes: the writer sees every value of the file.
        bool ascii = true;
        for (const char c : utf8) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
            } else if (isForbiddenControl(c)) {
                throw XmlSaveError(controlCharacterMessage(what()));
            }
        }
        if (ascii) {
            m_bytes = utf8;
            return;
        }
        try {
            m_converted = cp932::fromUtf8(utf8);
        } catch (const Cp932Error&) {
            throw XmlSaveError(what() + "にShift_JISで表せない文字があります。");
        }
        m_bytes = m_converted;
    }
    Cp932Value(const Cp932Value&) = delete;
    Cp932Value& operator=(const Cp932Value&) = delete;
    std::string_view bytes() const { return m_bytes; }

private:
    std::string m_converted;
    std::string_view m_bytes;
};

// A name as the file writes it: escaped once, then CP932.
struct CheckedName {
    std::string cp932;  // as written
    std::string utf8;   // for messages
};

bool isXmlName(const std::string& escaped);

// The escaped name, refused unless it is an XML name with a CP932 form.
// what(escaped) names it in a message.
template <typename What>
CheckedName checkedName(std::string_view raw, What what)
{
    std::string escaped = TXmlSaveDoc::EscapeXmlText(raw);
    if (hasForbiddenControlCharacter(escaped)) {
        throw XmlSaveError(controlCharacterMessage(what(shownName(escaped))));
    }
    if (!isXmlName(escaped)) {
        throw XmlSaveError(what(escaped) + "はXMLの名前に使えません。");
    }
    Cp932Value encoded(escaped, [&] { return what(escaped); });
    return CheckedName{std::string(encoded.bytes()), std::move(escaped)};
}

// The message parts naming a name.
inline std::string elementNameText(const std::string& escaped)
{
    return "要素名" + quoted(escaped);
}

inline std::string attributeNameText(const std::string& element, const std::string& escaped)
{
    return "要素" + quoted(element) + "の属性" + quoted(escaped) + "の名前";
}

}  // namespace rendo::xmltext
