#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo::ComDataExp {

using TMojiArray = std::vector<std::string>;

// The exporter unit's text splitter; the start-up's version comparison splits
// "8.0.0" with it at ".".
class TMojiBunkatu {
public:
    explicit TMojiBunkatu(char delimiter = ',') : m_delimiter(delimiter) {}

    char Delimiter() const { return m_delimiter; }
    // An ASCII character; see splitDelimitedText.
    void setDelimiter(char delimiter) { m_delimiter = delimiter; }

    const TMojiArray& Items() const { return m_items; }
    int Count() const { return static_cast<int>(m_items.size()); }

    // Replaces the items with those of text (UTF-8). Blanks and control
    // characters separate items as well, a double-quoted part may hold the
    // delimiter, "" inside it stands for one quote, and a delimiter at the
    // very end adds an empty item. When no item results, Count is 1 and the
    // item is empty.
    void Split(std::string_view text);

    // The item at index, "" outside 0 .. Count - 1.
    std::string Item(int index) const;

    void Clear() { m_items.clear(); }

private:
    char m_delimiter;
    TMojiArray m_items;
};

}  // namespace rendo::ComDataExp
