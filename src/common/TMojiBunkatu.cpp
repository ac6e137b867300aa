/*
 * Holds the items of the last split. Each split clears them first, fills them through
 * splitDelimitedText or a walk over the CP932 bytes, and always leaves at least one item.
 */
#include "common/TMojiBunkatu.h"

#include "common/Cp932.h"
#include "common/StringUtils.h"

namespace rendo {

void TMojiBunkatu::Split(std::string_view text)
{
    Clear();
    m_items = splitDelimitedText(text, m_delimiter);
    if (m_items.empty()) {
        m_items.emplace_back();
    }
}

void TMojiBunkatu::SplitByLength(std::string_view text, int cp932Width)
{
    Clear();
    const std::string bytes = cp932::fromUtf8Lenient(text);
    const std::size_t width = cp932Width < 1 ? 0 : static_cast<std::size_t>(cp932Width);
    const std::size_t size = bytes.size();
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size) {
            // A lead byte with a byte after it counts as two, and a unit that would pass the width
            // ends the piece unless it is the first: width 2 on 'aあ' gives 'a' then 'あ'.
            std::size_t length =
                cp932::isLeadByte(static_cast<unsigned char>(bytes[end])) && end + 1 < size ? 2 : 1;
            if (end > start && end + length - start > width) {
                break;
            }
            end += length;
        }
        m_items.push_back(cp932::toUtf8Lenient(std::string_view(bytes).substr(start, end - start)));
        start = end;
    }
    if (m_items.empty()) {
        m_items.emplace_back();
    }
}

std::string TMojiBunkatu::Item(int index) const
{
    if (index < 0 || index >= Count()) {
        return {};
    }
    return m_items[static_cast<std::size_t>(index)];
}

}  // namespace rendo
