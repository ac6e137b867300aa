#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace rendo::test {

// The bytes of a file; empty when it cannot be read.
inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the text holds the part anywhere.
inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace rendo::test
