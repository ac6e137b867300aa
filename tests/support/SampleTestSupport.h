#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sample/SampleResources.h"

namespace rendo::sample::test {

// The schema scripts and the plugin of this build.
SampleResources buildResources();

// The names in a folder, sorted: what a failed run must leave unchanged.
std::vector<std::string> folderListing(const std::filesystem::path& folder);

// FNV-1a, for digests of database rows.
class Digest {
public:
    void add(const std::string& text);
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 14695981039346656037ull;
};

}  // namespace rendo::sample::test
