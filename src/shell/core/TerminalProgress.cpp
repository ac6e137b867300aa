/*
 * Measures and cuts UTF-8 text by terminal columns and uses that to draw progress lines:
 * eachCharacter splits the text into sequences, columnsOf weighs each one, and terminalColumns and
 * fitColumns build on both. ProgressLine rewrites one line in place and erases it on clear or on
 * destruction. The text builders give the batch and the single export their lines.
 */
#include "shell/core/TerminalProgress.h"

#include <algorithm>
#include <ostream>

namespace rendo {
namespace {

// The length of the UTF-8 sequence that starts with lead; a stray byte
// counts as one.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

std::size_t columnsOf(std::string_view character)
{
    if (character.size() == 1) {
        return 1;
    }
    // Half-width katakana U+FF61..U+FF9F: EF BD A1..EF BE 9F.
    if (character.size() == 3 && static_cast<unsigned char>(character[0]) == 0xEF) {
        const auto second = static_cast<unsigned char>(character[1]);
        const auto third = static_cast<unsigned char>(character[2]);
        if ((second == 0xBD && third >= 0xA1) || (second == 0xBE && third <= 0x9F)) {
            return 1;
        }
    }
    return 2;
}

template <typename Visit>
void eachCharacter(std::string_view text, Visit visit)
{
    for (std::size_t at = 0; at < text.size();) {
        // A sequence cut short by the end of the text is clipped to the bytes left, so the walk
        // never reads past the end.
        const std::size_t length =
            std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        // A visitor that answers false stops the walk.
        if (!visit(text.substr(at, length))) {
            return;
        }
        at += length;
    }
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& terminal, bool enabled, std::size_t width)
    : m_terminal(terminal), m_enabled(enabled), m_width(width)
{
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::show(std::string_view text)
{
    if (!m_enabled) {
        return;
    }
    // A width of 0 or 1 leaves no column, so only the carriage return and the erase are written.
    m_terminal << '\r' << fitColumns(text, m_width > 1 ? m_width - 1 : 0) << "\x1b[K" << std::flush;
    m_shown = true;
}

void ProgressLine::clear()
{
    // Nothing is written unless a line has been shown since the last clear.
    if (!m_enabled || !m_shown) {
        return;
    }
    m_terminal << "\r\x1b[K" << std::flush;
    m_shown = false;
}

std::size_t terminalColumns(std::string_view text)
{
    std::size_t columns = 0;
    eachCharacter(text, [&](std::string_view character) {
        columns += columnsOf(character);
        return true;
    });
    return columns;
}

std::string fitColumns(std::string_view text, std::size_t columns)
{
    std::string fitted;
    std::size_t used = 0;
    eachCharacter(text, [&](std::string_view character) {
        used += columnsOf(character);
        // The first character that would pass the limit ends the text: with 3 columns, "aあb" gives
        // "aあ" (1, then 3, then 4).
        if (used > columns) {
            return false;
        }
        fitted += character;
        return true;
    });
    return fitted;
}

std::string batchProgressText(std::size_t done, std::size_t total,
                              const std::vector<std::string>& current)
{
    std::string text = std::to_string(done) + "/" + std::to_string(total) + " 完了";
    if (!current.empty()) {
        text += "  処理中:";
        for (const std::string& name : current) {
            text += " " + name;
        }
    }
    return text;
}

std::string readProgressText(std::uint64_t read, std::uint64_t total, std::size_t columns)
{
    // Read is clamped to total, and a total of 0 counts as 100% with a full bar.
    const std::uint64_t shown = std::min(read, total);
    const std::string count = "資産 " + std::to_string(shown) + "/" + std::to_string(total);
    const std::uint64_t percent = total == 0 ? 100 : shown * 100 / total;
    const std::string tail = " " + std::to_string(percent) + "%";
    // The space and the brackets around the bar.
    const std::size_t used = terminalColumns(count) + tail.size() + 3;
    // Example: 50 of 200 in 60 columns uses 11 + 4 + 3 = 18 columns and leaves 42, which is cut to
    // a bar of 30 with 50 × 30 / 200 = 7 filled; a bar below 5 is dropped.
    const std::size_t bar = columns > used ? std::min<std::size_t>(columns - used, 30) : 0;
    if (bar < 5) {
        return count + tail;
    }
    const auto filled = static_cast<std::size_t>(total == 0 ? bar : shown * bar / total);
    return count + " [" + std::string(filled, '#') + std::string(bar - filled, '.') + "]" + tail;
}

}  // namespace rendo
