#include "common/ApplicationSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/FileDescriptor.h"
#include "common/IniFile.h"
#include "common/StringUtils.h"
#include "common/WriteAll.h"

namespace rendo {
namespace {

// Tried names: far more than a site ever collects, so that a folder that
// refuses every name ends the search.
constexpr int kBackupNames = 1000;

std::string backupName(const std::string& file, int number)
{
    return file + ".bak" + (number == 1 ? std::string() : std::to_string(number));
}

}  // namespace

std::string keepSettingsBackup(const std::string& file, std::string& errorText)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        errorText = file + ": " + std::strerror(errno);
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        errorText = file + ": 通常のファイルではありません。";
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errorText = file + ": " + std::strerror(errno);
        return {};
    }
    // The whole file is read before any copy is created, so a read failure leaves no backup file
    // behind.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        errorText = file + ": " + std::strerror(EIO);
        return {};
    }
    for (int number = 1; number <= kBackupNames; ++number) {
        const std::string name = backupName(file, number);
        // O_EXCL makes the open fail with EEXIST on a taken name; the copy gets the original's
        // permission bits less the umask.
        const FileDescriptor copy(
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 0777));
        // Only a taken name moves on to the next number; any other open failure ends the search.
        if (copy.get() < 0 && errno == EEXIST) {
            continue;
        }
        if (copy.get() < 0) {
            errorText = name + ": " + std::strerror(errno);
            return {};
        }
        // A failed write or sync removes the partial copy, so a later call can use that name
        // again.
        if (writeAll(copy.get(), bytes) != 0 || ::fsync(copy.get()) != 0) {
            errorText = name + ": " + std::strerror(errno);
            ::unlink(name.c_str());
            return {};
        }
        return name;
    }
    // All names were taken; the last one tried is reported.
    errorText = backupName(file, kBackupNames) + ": " + std::strerror(EEXIST);
    return {};
}

std::string readDbUser(const IniFile& file, std::string_view section)
{
    return asciiUpper(file.readString(section, settings::kUserKey, settings::kDefaultDbUser));
}

std::string readDbPassword(const IniFile& file, std::string_view section)
{
    return asciiLower(
        file.readString(section, settings::kPasswordKey, settings::kDefaultDbPassword));
}

}  // namespace rendo
