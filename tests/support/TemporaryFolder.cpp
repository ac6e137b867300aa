/*
 * Makes a fresh folder under the system's temporary folder with mkdtemp and keeps its canonical
 * path. The destructor gives owner permissions back to every subfolder, then removes the whole
 * tree, reporting errors only through an error code.
 */
#include "support/TemporaryFolder.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace rendo::test {

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "rendo-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so pattern then names the folder it created.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_path = std::filesystem::canonical(pattern);
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(m_path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Subfolders whose permissions a test took away are opened again so remove_all can enter
        // them; symlinks are skipped.
        if (it->is_directory() && !it->is_symlink()) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::remove_all(m_path, error);
}

std::string TemporaryFolder::operator/(const std::string& name) const
{
    return (m_path / name).string();
}

std::string TemporaryFolder::write(const std::string& name, const std::string& content) const
{
    const std::string file = *this / name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

}  // namespace rendo::test
