/*
 * Recognises and copies the files of one data set. A header check tells whether a file is a
 * Firebird database, and a directory scan lists the database with its same-stem companions.
 * copyDataSetFiles checks the source database, clears leftovers in the target, copies and verifies
 * each file under a temporary name, and then lets StagedCopies rename them into place. Any early
 * return leaves StagedCopies to unlink what it staged, so target files are replaced only after
 * every copy has passed.
 */
#include "database/DataSetFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/FileDescriptor.h"
#include "platform/FileOperations.h"
#include "platform/Paths.h"

namespace rendo {
namespace fs = std::filesystem;
namespace {

std::uint16_t littleEndian16(const unsigned char* bytes)
{
    // Header fields are little-endian: bytes {0x00, 0x10} give 4096.
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::string stemOf(const std::string& databaseFile)
{
    // Cuts at the last dot only: "ndacc.fdb" gives "ndacc", "a.b.fdb" gives "a.b", and a name
    // without a dot is kept whole.
    const auto dot = databaseFile.rfind('.');
    return dot == std::string::npos ? databaseFile : databaseFile.substr(0, dot);
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Compares two files byte for byte.
bool sameContent(const std::string& first, const std::string& second)
{
    const FileDescriptor a(::open(first.c_str(), O_RDONLY | O_CLOEXEC));
    const FileDescriptor b(::open(second.c_str(), O_RDONLY | O_CLOEXEC));
    // Either file failing to open counts as different content.
    if (!a.isOpen() || !b.isOpen()) {
        return false;
    }
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<char> left(kPiece);
    std::vector<char> right(kPiece);
    while (true) {
        const auto countA = ::read(a.get(), left.data(), kPiece);
        if (countA < 0) {
            return false;
        }
        std::size_t filled = 0;
        // b is read until it has given as many bytes as a did, so short reads on either side line
        // up; b ending early answers false.
        while (filled < static_cast<std::size_t>(countA)) {
            const auto countB =
                ::read(b.get(), right.data() + filled, static_cast<std::size_t>(countA) - filled);
            if (countB <= 0) {
                return false;
            }
            filled += static_cast<std::size_t>(countB);
        }
        // a has reached its end, so the files match only if b has reached its end too.
        if (countA == 0) {
            char extra = 0;
            return ::read(b.get(), &extra, 1) == 0;
        }
        if (std::memcmp(left.data(), right.data(), filled) != 0) {
            return false;
        }
    }
}

void removeLeftovers(const std::string& folder)
{
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        // Only names ending in the in-progress suffix are removed; a failed removal is ignored.
        if (endsWith(it->path().filename().string(), kCopyInProgressSuffix)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

// The staged copies not yet in place; removed unless committed.
class StagedCopies {
public:
    StagedCopies() = default;
    StagedCopies(const StagedCopies&) = delete;
    StagedCopies& operator=(const StagedCopies&) = delete;
    // Each pair still listed is a staged file not yet renamed, so an early return from the copy
    // unlinks every staged file; committed pairs were erased first.
    ~StagedCopies()
    {
        for (const auto& [staged, final] : m_files) {
            ::unlink(staged.c_str());
        }
    }
    void add(std::string staged, std::string final)
    {
        m_files.emplace_back(std::move(staged), std::move(final));
    }
    // The database file goes first: the data is what counts, its companions
    // are written again by whoever copied.
    bool commit(const std::string& databaseFile, std::string& error)
    {
        // Moves the pair whose final name is databaseFile to the front and keeps the rest in their
        // sorted order.
        std::stable_partition(m_files.begin(), m_files.end(), [&](const auto& file) {
            return fs::path(file.second).filename() == databaseFile;
        });
        while (!m_files.empty()) {
            const auto& [staged, final] = m_files.front();
            // A rename replaces the target whole. On failure, the pairs from here on stay listed
            // and their staged files are unlinked by the destructor, while files already renamed
            // stay in place.
            if (::rename(staged.c_str(), final.c_str()) != 0) {
                error =
                    "ファイルを置き換えられませんでした。<" + final + "> " + std::strerror(errno);
                return false;
            }
            m_files.erase(m_files.begin());
        }
        return true;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_files;
};

}  // namespace

bool looksLikeDatabaseFile(const std::string& path, std::string& why)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat status {};
    // O_NOFOLLOW makes a symbolic link at path fail to open, and this is reported like any other
    // open failure.
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0) {
        why = "データベースファイルを開けません。<" + path + "> " + std::strerror(errno);
        return false;
    }
    // Only the first 20 bytes are read: the page type at 0, the page size at 16 and the structure
    // version at 18.
    std::array<unsigned char, 20> header{};
    if (!S_ISREG(status.st_mode) || ::pread(file.get(), header.data(), header.size(), 0) !=
                                        static_cast<ssize_t>(header.size())) {
        why = "データベースファイルではありません。<" + path + ">";
        return false;
    }
    constexpr unsigned char kHeaderPage = 1;
    constexpr std::uint16_t kFirebirdFlag = 0x8000;
    const std::uint16_t pageSize = littleEndian16(&header[16]);
    const std::uint16_t ods = littleEndian16(&header[18]);
    // The page size must be a power of two from 1024 to 32768: 4096 passes, while 3000 and 512 do
    // not.
    const bool knownPageSize =
        pageSize >= 1024 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0;
    const std::uint16_t odsMajor = ods & static_cast<std::uint16_t>(~kFirebirdFlag);
    // The flag bit must be set, and once it is cleared the major version must be 10 to 13. The
    // length must be a non-zero multiple of the page size: 8192 bytes with 4096-byte pages passes,
    // 6000 bytes does not.
    if (header[0] != kHeaderPage || !knownPageSize || (ods & kFirebirdFlag) == 0 || odsMajor < 10 ||
        odsMajor > 13 || status.st_size < pageSize || status.st_size % pageSize != 0) {
        why = "データベースファイルが壊れています。<" + path + ">";
        return false;
    }
    return true;
}

bool dataSetFileNames(const std::string& folder, const std::string& databaseFile,
                      std::vector<std::string>& names)
{
    // Stem plus dot, so for "ndacc.fdb" the name "ndacc.ini" matches, but "ndacc2.fdb" and a bare
    // "ndacc." do not.
    const std::string prefix = stemOf(databaseFile) + ".";
    names.clear();
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        std::string name = it->path().filename().string();
        std::error_code kind;
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            !endsWith(name, kCopyInProgressSuffix) && it->is_regular_file(kind) &&
            !it->is_symlink(kind)) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    // Answers false when iteration stopped on an error, even if some names were gathered; names
    // was cleared first either way.
    return !code;
}

bool copyDataSetFiles(const std::string& source, const std::string& target,
                      const std::string& databaseFile, std::string& error)
{
    const std::string sourceDatabase = platform::joinPath(source, databaseFile);
    // The source is checked before anything is created in target, so a bad source leaves target
    // untouched.
    if (!looksLikeDatabaseFile(sourceDatabase, error)) {
        return false;
    }
    std::error_code code;
    fs::create_directories(target, code);
    if (!fs::is_directory(target, code)) {
        error = "\"" + target + "\"の作成に失敗しました。";
        return false;
    }
    // Stale staged copies from a killed run are removed before new ones take the same names.
    removeLeftovers(target);
    StagedCopies staged;
    std::vector<std::string> names;
    // A listing cut short (a mount gone) must not pass for a whole data set.
    if (!dataSetFileNames(source, databaseFile, names) ||
        std::find(names.begin(), names.end(), databaseFile) == names.end()) {
        error = "複写元のフォルダを読み取れませんでした。<" + source + ">";
        return false;
    }
    for (const std::string& name : names) {
        const std::string from = platform::joinPath(source, name);
        const std::string final = platform::joinPath(target, name);
        const std::string temporary = final + kCopyInProgressSuffix;
        // Registered before copying, so a partly written temporary is unlinked if the copy fails.
        staged.add(temporary, final);
        if (!platform::copyFileAtomically(from, temporary, error)) {
            return false;
        }
        if (!sameContent(from, temporary)) {
            error = "複写したファイルが複写元と一致しません。<" + final + ">";
            return false;
        }
        // The database copy gets the same header check the source got.
        if (name == databaseFile && !looksLikeDatabaseFile(temporary, error)) {
            return false;
        }
    }
    return staged.commit(databaseFile, error);
}

}  // namespace rendo
