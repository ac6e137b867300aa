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

}  // namespace rendo::test
