#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// One line of progress on a terminal, rewritten in place ("\r", the text,
// erase to the line's end) and cleared at the end. The caller decides whether
// there is a terminal: a line that is not enabled writes nothing at all.
class ProgressLine {
public:
    // width: the terminal's columns; the text is cut to fit one line less a
    // column, so that the cursor never wraps.
    ProgressLine(std::ostream& terminal, bool enabled, std::size_t width);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(std::string_view text);
    // Erases the line, so that what follows starts on a clean one.
    void clear();

private:
    std::ostream& m_terminal;
    bool m_enabled;
    std::size_t m_width;
    bool m_shown = false;
};

// The columns a UTF-8 text takes on a terminal: one for ASCII and the
// half-width katakana, two for any other character.
std::size_t terminalColumns(std::string_view text);
// The longest start of text (whole characters) that takes at most columns.
std::string fitColumns(std::string_view text, std::size_t columns);

// The batch's line: the data sets done of all, and the ones being written.
std::string batchProgressText(std::size_t done, std::size_t total,
                              const std::vector<std::string>& current);

// The single export's line: the assets read of the total with a bar, in at
// most columns (the bar at most 30 wide).
std::string readProgressText(std::uint64_t read, std::uint64_t total, std::size_t columns);

}  // namespace rendo
