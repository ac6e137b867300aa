/*
 * Keeps an INI file in memory as its lines, each holding the raw CP932 bytes it is written back
 * as, plus its kind, name and value decoded to UTF-8. The constructor reads and parses the file.
 * Reads search the first section with a name, ignoring ASCII case, and take its first matching
 * entry. Writes edit, insert or remove lines and set m_modified. flush writes every line back with
 * CRLF endings through writeFileAtomically, and returns false while the file could not be read or
 * a write was refused. Names are matched both by the caller's text and by its CP932 round trip,
 * held together in Name.
 */
#include "common/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

#include "common/AtomicFile.h"
#include "common/Cp932.h"
#include "common/FileDescriptor.h"

namespace rendo {
namespace {

// The UTF-8 byte order mark; a file starting with it is read as UTF-8 and saved back as CP932
// without it.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isIniBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view iniTrimmed(std::string_view text)
{
    while (!text.empty() && isIniBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isIniBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// ASCII text is the same in CP932 and UTF-8, so decode, encode and storable skip conversion for
// it.
bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string decode(std::string_view cp932Bytes)
{
    return isAscii(cp932Bytes) ? std::string(cp932Bytes) : cp932::toUtf8Lenient(cp932Bytes);
}

std::string encode(std::string_view utf8)
{
    return isAscii(utf8) ? std::string(utf8) : cp932::fromUtf8Lenient(utf8);
}

// The text as it comes back from a CP932 file.
std::string storable(std::string_view utf8)
{
    // Characters CP932 lacks come back as whatever the lenient conversions make of them, which is
    // the text a later read would return.
    return isAscii(utf8) ? std::string(utf8) : cp932::toUtf8Lenient(cp932::fromUtf8Lenient(utf8));
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case folds only A-Z; the bytes of every other character must match exactly.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// Needs the same quote character at both ends, so a lone quote or mixed quotes do not count.
bool whollyQuoted(std::string_view text)
{
    return text.size() >= 2 && isQuote(text.front()) && text.front() == text.back();
}

// Removes one pair only and interprets nothing inside it.
std::string unquoted(std::string_view value)
{
    if (whollyQuoted(value)) {
        value.remove_prefix(1);
        value.remove_suffix(1);
    }
    return std::string(value);
}

// What goes after '=' so that reading gives the value back.
std::string valueText(const std::string& value)
{
    // Reading trims blanks and strips one wholly quoted pair, so such values get an extra pair: "
    // a" is written with double quotes around it, and 'x' becomes "'x'". An empty value is written
    // as nothing after '='.
    if (iniTrimmed(value).size() != value.size() || whollyQuoted(value)) {
        return '"' + value + '"';
    }
    return value;
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool isWritableSection(std::string_view section)
{
    // A ']' would end the header early when the line is read back.
    return !hasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool isWritableKey(std::string_view key)
{
    // An '=' would split the key, and a leading '[' or ';' would read back as a section or comment
    // line.
    return !key.empty() && !hasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Accepts an optional sign, then decimal digits, or hex after '$' or 0x. Blanks are allowed only
// around the whole text, so "- 5" fails, and so do "0x" or "-" on their own.
std::optional<std::int32_t> parseInteger(std::string_view text)
{
    text = iniTrimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t magnitude = 0;
    bool hex = false;
    if (!text.empty() && text.front() == '$') {
        hex = true;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    if (hex) {
        // Up to eight hex digits are taken as the 32 bits of an int32: $FFFFFFFF gives -1, and
        // -$FFFFFFFF gives 1.
        if (text.size() > 8) {
            return std::nullopt;
        }
        std::uint32_t bits = 0;
        for (char c : text) {
            int digit = hexDigit(c);
            if (digit < 0) {
                return std::nullopt;
            }
            bits = bits << 4 | static_cast<std::uint32_t>(digit);
        }
        magnitude = static_cast<std::int32_t>(bits);
    } else {
        for (char c : text) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            magnitude = magnitude * 10 + (c - '0');
            // Stopping just past 2^32 keeps the int64 from overflowing on long digit strings; the
            // range check below decides the rest, so 2147483648 fails and -2147483648 succeeds.
            if (magnitude > std::int64_t{1} << 32) {
                return std::nullopt;
            }
        }
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string systemMessage(int error)
{
    // kNotARegularFile is not an errno value, so the generic category has no text for it.
    if (error == kNotARegularFile) {
        return writeFailureReason(error);
    }
    return std::generic_category().message(error);
}

enum class ReadOutcome { Read, Missing, Failed };

ReadOutcome readWholeFile(const std::string& fileName, std::string& bytes, int& error)
{
    // Not blocking, so that a FIFO at the path cannot hold the program up.
    FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        error = errno;
        // ENOENT and ENOTDIR mean there is no file at the path, which the constructor treats as an
        // empty file rather than an error.
        return (error == ENOENT || error == ENOTDIR) ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        error = errno;
        return ReadOutcome::Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        // A directory reports EISDIR; any other non-regular file reports kNotARegularFile, which
        // systemMessage turns into text.
        error = S_ISDIR(status.st_mode) ? EISDIR : kNotARegularFile;
        return ReadOutcome::Failed;
    }
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return ReadOutcome::Failed;
        }
        if (count == 0) {
            return ReadOutcome::Read;
        }
        // Appends until read returns 0 at end of file; fd closes the descriptor on every return.
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

bool saveAtomically(const std::string& fileName, std::string_view bytes, std::string& error)
{
    if (int code = writeFileAtomically(fileName, bytes); code != 0) {
        error = "INIファイルを保存できません: " + fileName + ": " + writeFailureReason(code);
        return false;
    }
    return true;
}

}  // namespace

IniFile::IniFile(std::string fileName) : m_fileName(std::move(fileName))
{
    std::string bytes;
    int error = 0;
    switch (readWholeFile(m_fileName, bytes, error)) {
        case ReadOutcome::Read:
            parse(bytes);
            break;
        case ReadOutcome::Missing:
            break;
        case ReadOutcome::Failed:
            // m_unreadable makes every flush fail, so a file that exists but could not be read is
            // never replaced by one holding only later writes.
            m_unreadable = true;
            m_errorString = "INIファイルを読めません: " + m_fileName + ": " + systemMessage(error);
            break;
    }
}

IniFile IniFile::fromBytes(std::string_view bytes)
{
    // The result has no file name, so flush fails once it is modified; toBytes gives its content
    // instead.
    IniFile file;
    file.parse(bytes);
    return file;
}

void IniFile::parse(std::string_view bytes)
{
    m_lines.clear();
    // Without a BOM, the bytes are taken as CP932.
    const bool utf8 = bytes.substr(0, kBom.size()) == kBom;
    if (utf8) {
        bytes.remove_prefix(kBom.size());
    }
    // CR and LF are never part of a CP932 (or UTF-8) double-byte character, so
    // the bytes can be split before they are decoded.
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        std::string_view line = bytes.substr(pos, end == std::string_view::npos ? end : end - pos);
        // UTF-8 lines are converted to CP932 here, so raw always holds CP932 and the file is saved
        // in CP932.
        m_lines.push_back(parseLine(utf8 ? encode(line) : std::string(line)));
        if (end == std::string_view::npos) {
            break;
        }
        pos = end + 1;
        // CR, LF and CRLF each end one line: "a\r\nb\n" gives two lines, and "a\r\rb" gives three.
        // A break at the very end adds no empty line.
        if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') {
            ++pos;
        }
    }
}

IniFile::Line IniFile::parseLine(std::string raw)
{
    Line line;
    // Classification works on the UTF-8 text while raw keeps the bytes to write back, so a line
    // that is never changed is saved byte for byte.
    const std::string text = decode(raw);
    line.raw = std::move(raw);
    std::string_view content = iniTrimmed(text);
    if (content.empty()) {
        line.kind = LineKind::Blank;
    } else if (content.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (content.front() == '[') {
        std::size_t close = content.find(']');
        if (close == std::string_view::npos) {
            line.kind = LineKind::Malformed;
        } else {
            line.kind = LineKind::Section;
            // The name is the trimmed text between '[' and the first ']'; anything after ']' is
            // ignored.
            line.name = std::string(iniTrimmed(content.substr(1, close - 1)));
        }
    } else {
        // The key ends at the first '=', and the value after it is trimmed and then loses one
        // wholly quoted pair.
        std::size_t equals = content.find('=');
        std::string_view key = equals == std::string_view::npos
                                   ? std::string_view{}
                                   : iniTrimmed(content.substr(0, equals));
        if (key.empty()) {
            // A line with no '=', or with nothing before it, is kept as Malformed and written back
            // unchanged.
            line.kind = LineKind::Malformed;
        } else {
            line.kind = LineKind::Entry;
            line.name = std::string(key);
            line.value = unquoted(iniTrimmed(content.substr(equals + 1)));
        }
    }
    return line;
}

std::string IniFile::toBytes() const
{
    std::string bytes;
    // Every line, the last one included, ends with CRLF, whatever endings the file had.
    for (const Line& line : m_lines) {
        bytes += line.raw;
        bytes += "\r\n";
    }
    return bytes;
}

// A name as the caller gives it and as CP932 stores it. A name the file holds
// is found by its own text first, so that every listed name reads back; a name
// with characters CP932 lacks then finds what writing it would have made.
struct IniFile::Name {
    std::string text;
    std::string stored;

    explicit Name(std::string_view name) : text(iniTrimmed(name)), stored(storable(text)) {}
    bool hasOtherStoredForm() const { return stored != text; }
};

std::vector<IniFile::Range> IniFile::findSections(const Name& section) const
{
    std::vector<Range> ranges;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind != LineKind::Section ||
            !(sameName(line.name, section.text) || sameName(line.name, section.stored))) {
            continue;
        }
        // A section's range runs from its header to the next header or the end of the file, so
        // blank and comment lines before the next header belong to it.
        std::size_t end = i + 1;
        while (end < m_lines.size() && m_lines[end].kind != LineKind::Section) {
            ++end;
        }
        ranges.push_back({i, end});
        // Resumes the scan at the next header.
        i = end - 1;
    }
    return ranges;
}

std::optional<IniFile::Range> IniFile::findSection(const Name& section) const
{
    auto find = [&](std::string_view name) -> std::optional<Range> {
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].kind == LineKind::Section && sameName(m_lines[i].name, name)) {
                std::size_t end = i + 1;
                while (end < m_lines.size() && m_lines[end].kind != LineKind::Section) {
                    ++end;
                }
                return Range{i, end};
            }
        }
        return std::nullopt;
    };
    // The caller's text is searched across the whole file before the stored form, so an exact
    // match wins over an earlier section that matches only in stored form.
    auto range = find(section.text);
    if (!range && section.hasOtherStoredForm()) {
        range = find(section.stored);
    }
    return range;
}

std::optional<std::size_t> IniFile::findKey(const Range& range, const Name& key) const
{
    auto find = [&](std::string_view name) -> std::optional<std::size_t> {
        // Only entries inside the range count, and a key repeated in the section is found at its
        // first occurrence.
        for (std::size_t i = range.header + 1; i < range.end; ++i) {
            if (m_lines[i].kind == LineKind::Entry && sameName(m_lines[i].name, name)) {
                return i;
            }
        }
        return std::nullopt;
    };
    auto index = find(key.text);
    if (!index && key.hasOtherStoredForm()) {
        index = find(key.stored);
    }
    return index;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    // Only the first section with this name is read; reads ignore a later section of the same
    // name.
    if (auto range = findSection(Name(section))) {
        if (auto index = findKey(*range, Name(key))) {
            return m_lines[*index].value;
        }
    }
    return std::string(defaultValue);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const
{
    if (auto range = findSection(Name(section))) {
        if (auto index = findKey(*range, Name(key))) {
            // A value that is present but does not parse gives the default, as a missing key does.
            return parseInteger(m_lines[*index].value).value_or(defaultValue);
        }
    }
    return defaultValue;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    // Any nonzero integer is true; a value that does not parse gives defaultValue.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::replaceLine(std::size_t index, std::string raw)
{
    // Writing a line equal to the current one leaves m_modified alone, so saving the same value
    // again causes no write.
    if (m_lines[index].raw != raw) {
        m_lines[index] = parseLine(std::move(raw));
        m_modified = true;
    }
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    const Name sectionName(section);
    const Name keyName(key);
    const std::string text = storable(value);
    // Names are checked in stored form because that is what reaches the file.
    if (!isWritableSection(sectionName.stored) || !isWritableKey(keyName.stored)) {
        refuse("設定ファイルに書けない名前です: [" + sectionName.stored + "] " + keyName.stored);
        return false;
    }
    // The value is checked after its CP932 round trip, which is the text that would actually be
    // written.
    if (hasLineBreak(text)) {
        refuse("設定ファイルの [" + sectionName.stored + "] " + keyName.stored +
               " に改行を含む値は書き込めません。");
        return false;
    }
    const std::string entry = encode(keyName.stored) + "=" + encode(valueText(text));

    auto range = findSection(sectionName);
    if (!range) {
        // A missing section is appended at the end of the file together with the new entry.
        m_lines.push_back(parseLine(encode("[" + sectionName.stored + "]")));
        m_lines.push_back(parseLine(entry));
        m_modified = true;
        return true;
    }
    if (auto index = findKey(*range, keyName)) {
        // The key keeps its bytes as the file has them; '=' is never a CP932
        // trail byte, so the first one ends the key.
        const std::string& raw = m_lines[*index].raw;
        // For example, "Key = old" becomes "Key =new": the spacing and case before '=' stay.
        replaceLine(*index, raw.substr(0, raw.find('=') + 1) + encode(valueText(text)));
        return true;
    }
    // The new entry goes after the last entry of the section, or right after the header when there
    // is none, so trailing blank and comment lines stay after the entries.
    std::size_t insertAt = range->header + 1;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        if (m_lines[i].kind == LineKind::Entry) {
            insertAt = i + 1;
        }
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), parseLine(entry));
    m_modified = true;
    return true;
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    return writeString(section, key, std::to_string(value));
}

bool IniFile::deleteKey(std::string_view section, std::string_view key)
{
    // Only the first section with the name is searched, but every entry in it that matches either
    // form of the key is removed.
    auto range = findSection(Name(section));
    if (!range) {
        return false;
    }
    const Name keyName(key);
    auto first = m_lines.begin() + static_cast<std::ptrdiff_t>(range->header + 1);
    auto last = m_lines.begin() + static_cast<std::ptrdiff_t>(range->end);
    auto kept = std::remove_if(first, last, [&](const Line& line) {
        return line.kind == LineKind::Entry &&
               (sameName(line.name, keyName.text) || sameName(line.name, keyName.stored));
    });
    if (kept == last) {
        return false;
    }
    m_lines.erase(kept, last);
    m_modified = true;
    return true;
}

bool IniFile::eraseSection(std::string_view section)
{
    auto ranges = findSections(Name(section));
    // Erasing from the last range back keeps the indices of the earlier ranges valid.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(it->header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(it->end));
    }
    if (ranges.empty()) {
        return false;
    }
    m_modified = true;
    return true;
}

bool IniFile::sectionExists(std::string_view section) const
{
    return findSection(Name(section)).has_value();
}

bool IniFile::keyExists(std::string_view section, std::string_view key) const
{
    auto range = findSection(Name(section));
    return range && findKey(*range, Name(key)).has_value();
}

std::vector<std::string> IniFile::sections() const
{
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        if (line.kind == LineKind::Section &&
            std::none_of(names.begin(), names.end(),
                         [&](const std::string& name) { return sameName(name, line.name); })) {
            // Names that differ only in ASCII case are listed once, in the spelling seen first.
            names.push_back(line.name);
        }
    }
    return names;
}

std::vector<std::string> IniFile::keys(std::string_view section) const
{
    std::vector<std::string> names;
    auto range = findSection(Name(section));
    if (!range) {
        return names;
    }
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const Line& line = m_lines[i];
        if (line.kind == LineKind::Entry &&
            std::none_of(names.begin(), names.end(),
                         [&](const std::string& name) { return sameName(name, line.name); })) {
            names.push_back(line.name);
        }
    }
    return names;
}

std::vector<std::string> IniFile::sectionValues(std::string_view section) const
{
    std::vector<std::string> lines;
    for (const std::string& key : keys(section)) {
        // Each pair is rebuilt from the unquoted value, so quotes in the file do not appear.
        lines.push_back(key + "=" + readString(section, key));
    }
    return lines;
}

void IniFile::refuse(std::string reason)
{
    // The first cause is the one to report.
    if (!m_refused && !m_unreadable) {
        m_errorString = std::move(reason);
    }
    // flush does not clear m_refused, so after one refused write every later flush returns false.
    m_refused = true;
}

bool IniFile::flush()
{
    if (m_unreadable || m_refused) {
        // m_errorString still says why the file could not be read or which
        // write was refused.
        return false;
    }
    if (!m_modified) {
        return true;
    }
    if (m_fileName.empty()) {
        m_errorString = "INIファイルを保存できません: ファイル名がありません";
        return false;
    }
    // When the file already holds these bytes nothing is written, yet the state below is still
    // cleared.
    const std::string bytes = toBytes();
    // Written again each time a data set is looked at, mostly unchanged.
    if (!holdsAlready(m_fileName, bytes) && !saveAtomically(m_fileName, bytes, m_errorString)) {
        return false;
    }
    m_errorString.clear();
    m_modified = false;
    return true;
}

bool WriteIniValue(const std::string& file, std::string_view section, std::string_view key,
                   bool deleteKey, const IniValue& value, std::string* errorText)
{
    // Windows needed a short wait here before the file was released to other
    // readers; the rename in flush() replaces the file in one step instead.
    IniFile ini(file);
    // Stays true for a delete: a key or section that is not there is not treated as an error, and
    // the flush still runs.
    bool written = true;
    if (deleteKey) {
        ini.deleteKey(section, key);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        written = ini.writeString(section, key, *text);
    } else {
        written = ini.writeInteger(section, key, std::get<std::int32_t>(value));
    }
    // A refused write also makes flush return false, so errorText receives the refusal message.
    if (!written || !ini.flush()) {
        if (errorText != nullptr) {
            *errorText = ini.errorString();
        }
        return false;
    }
    return true;
}

}  // namespace rendo
