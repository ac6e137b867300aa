/*
 * Splits text into items with splitDelimitedText and hands them out by index.
 */
#include "common/ComDataExp/TMojiBunkatu.h"

#include "common/StringUtils.h"

namespace rendo::ComDataExp {

void TMojiBunkatu::Split(std::string_view text)
{
    Clear();
    m_items = splitDelimitedText(text, m_delimiter);
    // Keeps Count at least 1, so an empty text yields one empty item.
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

}  // namespace rendo::ComDataExp
