#include "sample/SchemaTemplates.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/Environment.h"
#include "platform/Paths.h"

namespace rendo::sample {
namespace {

void addBytes(std::uint64_t& hash, const std::string& bytes)
{
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // A separator, so that a name cannot run into the bytes that follow.
    hash ^= 0xFF;
    hash *= 1099511628211ull;
}

}  // namespace

std::optional<std::filesystem::path> schemaTemplate(const std::string& scriptFolder,
                                                    const std::vector<std::string>& scripts)
{
    const auto folder = platform::environmentValue("RENDO_SCHEMA_TEMPLATES");
    if (!folder) {
        return std::nullopt;
    }
    std::uint64_t hash = 14695981039346656037ull;
    // Templates made with forced writes on had the same scripts.
    addBytes(hash, "no forced writes");
    for (const std::string& script : scripts) {
        std::ifstream in(platform::joinPath(scriptFolder, script), std::ios::binary);
        if (!in) {
            // Running the scripts reports it.
            return std::nullopt;
        }
        addBytes(hash, script);
        addBytes(hash, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    std::ostringstream name;
    name << std::hex << hash << ".fdb";
    return std::filesystem::path(*folder) / name.str();
}

void keepSchemaTemplate(const std::string& file, const std::filesystem::path& templateFile)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(templateFile.parent_path(), error);
    // Copied under a name of this process's own and renamed, so that no
    // process copies a half-written template; whoever renames last wins, and
    // every version is the same.
    fs::path partial = templateFile;
    partial += "." + std::to_string(::getpid()) + ".partial";
    if (fs::copy_file(file, partial, fs::copy_options::overwrite_existing, error)) {
        fs::rename(partial, templateFile, error);
    }
    fs::remove(partial, error);
}

}  // namespace rendo::sample
