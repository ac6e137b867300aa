#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo {

using TMojiArray = std::vector<std::string>;

// Text splitter: delimited items (the start-up splits "8.0.0" at "."), or
// pieces of a fixed CP932 width for the narrow name fields of the tax forms.
class TMojiBunkatu {
public:
    explicit TMojiBunkatu(char delimiter = ',') : m_delimiter(delimiter) {}

    char Delimiter() const { return m_delimiter; }
    // An ASCII character; see splitDelimitedText.
    void setDelimiter(char delimiter) { m_delimiter = delimiter; }

    const TMojiArray& Items() const { return m_items; }
    int Count() const { return static_cast<int>(m_items.size()); }

    // Comma-text rules for ",", delimited-text rules for any other delimiter
    // (the two read alike): blanks and control characters separate items too,
    // a double-quoted part may hold the delimiter, "" inside it stands for one
    // quote. An empty text (or one of blanks only) gives one empty item.
    void Split(std::string_view text);

    // Cuts text (UTF-8) into pieces of cp932Width bytes of its CP932 form,
    // one byte shorter where a piece would end on the first half of a
    // double-byte character; the pieces are UTF-8 again. A piece always holds
    // at least one character, so a width below 2 gives one character per
    // piece where a double-byte character does not fit (and never loops). An
    // empty text gives one empty piece.
    void SplitByLength(std::string_view text, int cp932Width);

    // The item at index, "" outside 0 .. Count - 1.
    std::string Item(int index) const;

    void Clear() { m_items.clear(); }

private:
    char m_delimiter;
    TMojiArray m_items;
};

}  // namespace rendo
