/*
 * Turns the command-line arguments into the caller's hand-off. With no argument, the defaults stay
 * and callerMode is false. With one argument, the text is split at commas, the first three fields
 * are read as bounded decimals and the fourth is kept as the output path; anything else gets the
 * refusal.
 */
#include "shell/core/CallerArguments.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

namespace rendo {
namespace {

// Splits at every comma and keeps empty fields, so "5,,7" gives "5", "" and "7". Text without a
// comma gives one field, so the result is never empty.
std::vector<std::string_view> splitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// A decimal number, optionally signed, nothing else (no blanks).
std::optional<long long> decimal(std::string_view text, long long low, long long high)
{
    if (text.empty()) {
        return std::nullopt;
    }
    long long value = 0;
    // from_chars takes a leading minus and no blanks; a value beyond long long is an error. An end
    // short of the text's end means trailing characters, so "12x" is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::variant<CallerArguments, ArgumentRefusal> parseCallerArguments(
    const std::vector<std::string>& arguments)
{
    CallerArguments parsed;
    if (arguments.empty()) {
        return parsed;
    }
    const ArgumentRefusal refusal{kInvalidArgumentMessage};
    if (arguments.size() > 1) {
        return refusal;
    }
    // Fields after the fourth are ignored: "1,2,3,out.csv,x" keeps "out.csv" as the path.
    const std::vector<std::string_view> fields = splitFields(arguments.front());
    if (fields.size() < 4) {
        return refusal;
    }
    constexpr long long int32Low = std::numeric_limits<std::int32_t>::min();
    constexpr long long int32High = std::numeric_limits<std::int32_t>::max();
    // X window ids are 32 bits without sign.
    const auto window = decimal(fields[0], 0, std::numeric_limits<std::uint32_t>::max());
    const auto message = decimal(fields[1], int32Low, int32High);
    const auto param = decimal(fields[2], int32Low, int32High);
    if (!window || !message || !param || fields[3].empty()) {
        return refusal;
    }
    // The range checks above make each cast exact; a window of 4294967295 stays 4294967295.
    parsed.callerWindow = static_cast<std::uint32_t>(*window);
    parsed.callerMessage = static_cast<std::int32_t>(*message);
    parsed.callerParam = static_cast<std::int32_t>(*param);
    parsed.outputFileArg = std::string(fields[3]);
    parsed.callerMode = true;
    return parsed;
}

}  // namespace rendo
