/*
 * Builds a private Firebird configuration for this process. A fresh temporary folder comes from
 * mkdtemp, createFirebirdRoot fills a "root" inside it, and a lock folder is added under that
 * root. FIREBIRD and FIREBIRD_LOCK are then pointed at these folders, and the destructor removes
 * the whole temporary folder again.
 */
#include "sample/ToolFirebirdEnvironment.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "database/FirebirdEnvironment.h"
#include "platform/Paths.h"
#include "sample/SampleError.h"

namespace rendo::sample {

ToolFirebirdEnvironment::ToolFirebirdEnvironment(const std::string& udrFolder)
{
    std::error_code error;
    // mkdtemp overwrites the trailing XXXXXX in place, so afterwards pattern holds the name of the
    // folder it created.
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "rendo-sample-firebird-XXXXXX").string();
    if (error || mkdtemp(pattern.data()) == nullptr) {
        throw SampleError("作業用のフォルダを作成できませんでした。");
    }
    m_folder = pattern;
    m_root = platform::joinPath(m_folder, "root");
    std::string errorText;
    if (!createFirebirdRoot(m_root, udrFolder, &errorText)) {
        // The half-made folder is removed before throwing, because the destructor never runs for
        // an object whose constructor threw.
        std::filesystem::remove_all(m_folder, error);
        throw SampleError("Firebird の設定フォルダを作成できませんでした。", errorText);
    }
    const std::string lock = platform::joinPath(m_root, "lock");
    std::filesystem::create_directories(lock, error);
    setenv("FIREBIRD", m_root.c_str(), 1);
    setenv("FIREBIRD_LOCK", lock.c_str(), 1);
}

ToolFirebirdEnvironment::~ToolFirebirdEnvironment()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

}  // namespace rendo::sample
