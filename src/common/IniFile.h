#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rendo {

// An INI file with the Windows profile semantics the accounting product's files
// rely on, so that a file either side writes reads the same on the other.
//
// Reading: sections and keys match without regard to ASCII case; the first of
// duplicate sections or keys wins; values are trimmed of blanks and one pair of
// matching double or single quotes around the whole value is removed. Lines
// starting with ';' are comments. Lines that are not a section header, a
// comment or a Name=Value line inside a section are ignored. Text after a
// header's ']' is ignored; a value's inline ';' is part of the value (as on
// Windows).
//
// Bytes: files are CP932 and written with CRLF. CRLF, LF and CR all end a line
// on reading. Bytes that are not CP932 read as U+FFFD and never fail. A file
// that starts with a UTF-8 byte order mark is taken as UTF-8 (that is what the
// mark says) and is saved as CP932 like any other.
//
// Writing: changes are made in memory; flush() saves them atomically. Lines
// that were not changed keep their bytes exactly, comments and malformed lines
// included. Names and values are stored as CP932 holds them: a character CP932
// lacks becomes "?" (as the Windows conversion does), in memory as on disk, so
// the object always answers what the saved file will answer. A value that would
// lose blanks or quotes on reading is written inside double quotes.
class IniFile {
public:
    // An empty file without a name; fill it with fromBytes or the writers.
    IniFile() = default;
    // Reads the named file. A missing file is an empty one. A file that exists
    // but cannot be read leaves the object empty with errorString() set, and
    // flush() then refuses, so that a write never replaces a file it never saw.
    explicit IniFile(std::string fileName);

    static IniFile fromBytes(std::string_view bytes);
    // The file as it would be saved.
    std::string toBytes() const;

    const std::string& fileName() const { return m_fileName; }
    // The file exists but could not be read (errorString() says why).
    bool hasReadError() const { return m_unreadable; }

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    // Decimal with optional sign and surrounding blanks, or hex as "$1F" or
    // "0x1F" (up to eight digits, taken as the 32-bit pattern, so "$FFFFFFFF" is
    // -1). Anything else, and a missing key, gives the default.
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // An integer value; non-zero is true.
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Create the file, section and key as needed: a new key goes after the
    // last key of its section, a new section at the end of the file. False,
    // with nothing changed, for a name the format cannot hold: a key that is
    // empty, holds '=' or a line break or starts with '[' or ';'; a
    // section holding ']' or a line break; a value holding a line break
    // (it would be read back cut short, the rest as another line). Such a
    // refusal also makes flush() refuse, with errorString() naming the
    // section and key, so that a file is never saved with part of a change
    // missing; the file stays as it was.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, std::int32_t value);

    // Removes every line of the key in the section (duplicates too, so that
    // none shows through afterwards). True when something was removed.
    bool deleteKey(std::string_view section, std::string_view key);
    // Removes every occurrence of the section with all its lines.
    bool eraseSection(std::string_view section);

    bool sectionExists(std::string_view section) const;
    bool keyExists(std::string_view section, std::string_view key) const;
    // Section names in file order, duplicates once.
    std::vector<std::string> sections() const;
    // Key names of the section in file order, duplicates once.
    std::vector<std::string> keys(std::string_view section) const;
    // "Name=Value" for every key of the section, values as readString gives them.
    std::vector<std::string> sectionValues(std::string_view section) const;

    // Saves the changes: a temporary file in the same folder, synced to disk,
    // renamed over the target. True when there was nothing to save. On failure
    // the target is as it was, no temporary file remains, errorString() says
    // why, and the changes stay in memory for another attempt. Always false
    // after a refused write (see writeString).
    bool flush();
    bool isModified() const { return m_modified; }
    // A write was refused (errorString() says which); flush() refuses too.
    bool hasRefusedWrite() const { return m_refused; }
    const std::string& errorString() const { return m_errorString; }

private:
    enum class LineKind { Blank, Comment, Section, Entry, Malformed };
    struct Line {
        std::string raw;  // CP932 bytes without the line end
        LineKind kind = LineKind::Blank;
        std::string name;   // section or key, UTF-8
        std::string value;  // UTF-8, trimmed and unquoted
    };
    struct Range {
        std::size_t header;
        std::size_t end;  // one past the section's last line
    };

    struct Name;

    static Line parseLine(std::string raw);
    void parse(std::string_view bytes);
    std::optional<Range> findSection(const Name& section) const;
    std::vector<Range> findSections(const Name& section) const;
    std::optional<std::size_t> findKey(const Range& range, const Name& key) const;
    void replaceLine(std::size_t index, std::string raw);
    void refuse(std::string reason);

    std::vector<Line> m_lines;
    std::string m_fileName;
    std::string m_errorString;
    bool m_modified = false;
    bool m_unreadable = false;
    bool m_refused = false;
};

// A value for WriteIniValue, written as text.
using IniValue = std::variant<std::string, std::int32_t>;

// Opens the INI file, deletes the key (deleteKey) or writes the value, and
// saves. False with errorText (when given) filled when the file could not be
// saved or the name cannot be written.
bool WriteIniValue(const std::string& file, std::string_view section, std::string_view key,
                   bool deleteKey, const IniValue& value, std::string* errorText = nullptr);

}  // namespace rendo
