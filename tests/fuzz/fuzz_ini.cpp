// Parses arbitrary bytes as an INI file, writes one value, saves to bytes and
// parses again: the second file must answer every listed key as the first did
// and give the written value back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/Cp932.h"
#include "common/IniFile.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool isAscii(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::string asStored(std::string_view text)
{
    return isAscii(text) ? std::string(text)
                         : rendo::cp932::toUtf8Lenient(rendo::cp932::fromUtf8Lenient(text));
}

std::string trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The name the write may have touched, in either of its two forms.
bool mayBe(std::string_view listed, std::string_view given)
{
    const std::string name = trimmed(given);
    return sameName(listed, name) || sameName(listed, asStored(name));
}

struct Entry {
    std::string section;
    std::string key;
    std::string value;
};

// No value read from a file can hold a line break.
constexpr const char* kMissing = "\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte says how long the written key and value are; they follow
    // it, and the rest is the file.
    const unsigned control = input.empty() ? 0u : static_cast<unsigned char>(input.front());
    input.remove_prefix(input.empty() ? 0 : 1);
    const std::string_view key = input.substr(0, control & 7u);
    input.remove_prefix(key.size());
    const std::string_view value = input.substr(0, control >> 3);
    input.remove_prefix(value.size());

    auto first = rendo::IniFile::fromBytes(input);
    std::vector<Entry> listed;
    const auto sections = first.sections();
    for (const auto& section : sections) {
        check(first.sectionExists(section));
        for (const auto& name : first.keys(section)) {
            check(first.keyExists(section, name));
            listed.push_back({section, name, first.readString(section, name, kMissing)});
            check(listed.back().value != kMissing);
            (void)first.readInteger(section, name, 0);
        }
        check(first.sectionValues(section).size() == first.keys(section).size());
    }

    const std::string section = (!sections.empty() && (control & 1u)) ? sections.front() : "Fuzz";
    const bool written = first.writeString(section, key, value);
    const std::string bytes = first.toBytes();
    if (written) {
        check(first.readString(section, key, kMissing) == asStored(value));
    } else {
        check(!first.isModified());
    }

    auto second = rendo::IniFile::fromBytes(bytes);
    check(second.toBytes() == bytes);
    check(second.sections() == first.sections());
    if (written) {
        check(second.readString(section, key, kMissing) == asStored(value));
    }
    for (const auto& entry : listed) {
        if (written && mayBe(entry.section, section) && mayBe(entry.key, key)) {
            continue;
        }
        check(second.readString(entry.section, entry.key, kMissing) == entry.value);
    }
    return 0;
}
