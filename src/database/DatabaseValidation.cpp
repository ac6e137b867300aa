#include "database/DatabaseValidation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/TextHelpers.h"

namespace rendo {
namespace {

// The findings a validation or an attach of a broken file reports: the
// validation's summary (with the counts of its findings), a file that is no
// database, a corrupt file or page, a checksum or page type that does not
// match, and the engine's consistency check that a broken page trips.
constexpr std::array<std::int32_t, 8> kDamageCodes = {
    335740952,  // Summary of validation errors
    335544323,  // file is not a valid database
    335544335,  // database file appears corrupt
    335544405,  // database corrupted (bad page)
    335544649,  // bad checksum
    335544650,  // wrong page type
    335544384,  // bad block
    335544333,  // internal consistency check
};

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The number written just before "error" ("3 errors") or after the colon
// that follows it ("Number of record level errors : 3"); nullopt when the
// line names errors without a count.
std::optional<long> errorCount(const std::string& line, std::size_t at)
{
    std::size_t end = at;
    while (end > 0 && line[end - 1] == ' ') {
        --end;
    }
    std::size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(line[begin - 1])) != 0) {
        --begin;
    }
    if (begin < end) {
        return std::stol(line.substr(begin, end - begin));
    }
    const std::size_t colon = line.find(':', at);
    if (colon != std::string::npos) {
        std::size_t digit = colon + 1;
        while (digit < line.size() && (line[digit] == ' ' || line[digit] == '\t')) {
            ++digit;
        }
        std::size_t last = digit;
        while (last < line.size() && std::isdigit(static_cast<unsigned char>(line[last])) != 0) {
            ++last;
        }
        if (last > digit) {
            return std::stol(line.substr(digit, last - digit));
        }
    }
    return std::nullopt;
}

bool lineFindsDamage(const std::string& text)
{
    const std::string line = lowered(TrimAll(text));
    if (line.empty()) {
        return false;
    }
    if (line.rfind("error", 0) == 0 || line.find("corrupt") != std::string::npos) {
        return true;
    }
    const std::size_t at = line.find("error");
    if (at == std::string::npos) {
        return false;
    }
    const std::optional<long> count = errorCount(line, at);
    return !count || *count > 0;
}

}  // namespace

bool validationOutputFindsDamage(const std::vector<std::string>& lines)
{
    return std::any_of(lines.begin(), lines.end(), lineFindsDamage);
}

bool validationErrorFindsDamage(const fb::DatabaseError& error)
{
    return std::any_of(kDamageCodes.begin(), kDamageCodes.end(),
                       [&error](std::int32_t code) { return error.hasCode(code); });
}

}  // namespace rendo
