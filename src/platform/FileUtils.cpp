#include "platform/FileUtils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/ConversionError.h"
#include "platform/Paths.h"

namespace rendo::platform {

namespace fs = std::filesystem;

bool ForceFolder(std::string_view path)
{
    // Only absolute folders: a Windows drive form ("X:\") names a drive that
    // does not exist here, and a relative path would land wherever the
    // process happens to run.
    if (path.empty() || path.front() != platform::pathDelimiter) {
        return false;
    }
    try {
        const fs::path folder(path);
        std::error_code error;
        if (fs::is_directory(folder, error)) {
            return true;
        }
        if (platform::isBareRoot(path)) {
            return false;
        }
        fs::create_directories(folder, error);
        return !error && fs::is_directory(folder, error);
    } catch (...) {
        return false;
    }
}

void ListSubfolders(std::string_view folder, int namesOnly, std::vector<std::string>& list)
{
    std::vector<std::string> found;
    if (folder.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        try {
            std::error_code error;
            fs::directory_iterator entries(fs::path(folder), error);
            const fs::directory_iterator end;
            while (!error && entries != end) {
                std::error_code typeError;
                if (entries->is_directory(typeError)) {
                    found.push_back(entries->path().filename().string());
                }
                entries.increment(error);
            }
        } catch (...) {
            // What was found before the failure is still a valid answer.
        }
    }
    std::sort(found.begin(), found.end());
    if (namesOnly != 1) {
        for (auto& name : found) {
            name = platform::joinPath(folder, name);
        }
    }
    list = std::move(found);
}

std::string GetShortPath(std::string_view path)
{
    std::error_code error;
    if (!path.empty()) {
        auto canonical = fs::canonical(fs::path(path), error);
        if (!error) {
            return canonical.string();
        }
    }
    throw ConversionError("ファイルが見つかりません。");
}

}  // namespace rendo::platform
