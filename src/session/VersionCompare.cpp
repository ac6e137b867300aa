/*
 * Turns dotted version text into an integer by printing up to three parts as two-digit fields and
 * reading the result back, so versions compare as plain numbers.
 */
#include "session/VersionCompare.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "common/TMojiBunkatu.h"

namespace rendo {
namespace {

// The whole text as a decimal number (with an optional sign); fallback
// otherwise.
std::int64_t numberOr(std::string_view text, std::int64_t fallback)
{
    // A leading '+' is dropped because from_chars does not accept it; a '-' is parsed as a sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, any trailing character (as in "12a") or an overflow gives the fallback.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return fallback;
    }
    return value;
}

}  // namespace

std::int64_t versionNumber(std::string_view version)
{
    TMojiBunkatu parts('.');
    parts.Split(version);
    std::array<int, 3> numbers{};
    // Text with no parts or with more than three leaves all three numbers 0.
    if (parts.Count() >= 1 && parts.Count() <= 3) {
        for (int i = 0; i < parts.Count(); ++i) {
            const std::int64_t part = numberOr(parts.Item(i), 0);
            // A part beyond the int range is no number either.
            numbers[static_cast<std::size_t>(i)] =
                part >= INT32_MIN && part <= INT32_MAX ? static_cast<int>(part) : 0;
        }
    }
    std::array<char, 48> text{};
    // %.2d pads to two digits but keeps wider parts whole: "100.2" prints "1000200". A negative
    // part breaks the number: "1.-1" prints "01-0100", which reads back as 0.
    std::snprintf(text.data(), text.size(), "%.2d%.2d%.2d", numbers[0], numbers[1], numbers[2]);
    return numberOr(text.data(), 0);
}

bool CompareVersions(std::string_view installed, std::string_view required)
{
    const std::int64_t a = versionNumber(installed);
    // Requiring a positive value makes an unparseable or 0.0.0 installed version fail even when
    // required is also 0.
    return a > 0 && a >= versionNumber(required);
}

}  // namespace rendo
