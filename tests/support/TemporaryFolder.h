#pragma once

#include <filesystem>
#include <string>

namespace rendo::test {

// A fresh folder below the system's temporary folder for one test, removed
// with everything in it afterwards (permissions a test took away are given
// back first). path() is canonical, so tests can compare it with the
// canonical paths the code under test returns.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The path of name below the folder.
    std::string operator/(const std::string& name) const;

    // Writes a file below the folder, creating its parents; answers its path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path m_path;
};

}  // namespace rendo::test
