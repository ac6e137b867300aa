#include "database/FirebirdEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/AtomicFile.h"
#include "platform/Environment.h"
#include "platform/FileOperations.h"
#include "platform/Paths.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDistributionLibrary = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

std::string firebirdLibrary()
{
    return platform::environmentValue("FIREBIRD_LIB").value_or(kDistributionLibrary);
}

bool failWith(std::string* errorText, std::string text)
{
    // The copy's messages break lines for a message box; these go on one.
    std::replace(text.begin(), text.end(), '\r', ' ');
    if (errorText != nullptr) {
        *errorText = std::move(text);
    }
    return false;
}

bool writeText(const fs::path& file, const std::string& text)
{
    return writeFileAtomically(file.string(), text) == 0;
}

}  // namespace

std::string firebirdRootOf(const std::string& dataRoot)
{
    return platform::joinPath(dataRoot, "firebird");
}

FirebirdEnvironment prepareFirebirdEnvironment(const std::string& dataRoot)
{
    if (dataRoot.empty()) {
        return FirebirdEnvironment::NoRoot;
    }
    const std::string root = firebirdRootOf(dataRoot);
    std::error_code error;
    if (!fs::is_regular_file(platform::joinPath(root, "firebird.conf"), error)) {
        return FirebirdEnvironment::NoRoot;
    }
    if (platform::environmentValue("FIREBIRD")) {
        return FirebirdEnvironment::AlreadySet;
    }
    setenv("FIREBIRD", root.c_str(), 1);
    setenv("FIREBIRD_LOCK", platform::joinPath(root, "lock").c_str(), 1);
    return FirebirdEnvironment::Prepared;
}

bool createFirebirdRoot(const std::string& folder, const std::string& udrPluginFolder,
                        std::string* errorText)
{
    const fs::path root(folder);
    const fs::path library(firebirdLibrary());
    std::error_code error;
    fs::create_directories(root / "intl", error);
    if (error) {
        return failWith(errorText,
                        "cannot create " + (root / "intl").string() + ": " + error.message());
    }
    fs::create_directories(root / "lock", error);
    if (error) {
        return failWith(errorText,
                        "cannot create " + (root / "lock").string() + ": " + error.message());
    }
    // Programs of other users of the installation lock the same files.
    fs::permissions(root / "lock", fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid,
                    error);

    // The character sets must be a real copy: loaded through a symbolic link,
    // every one of them, SJIS_0208 included, is "not defined".
    // Replaced whole, never rewritten in place: a process of the installation
    // may have the library mapped.
    std::string copyError;
    if (!platform::copyFileAtomically((library / "intl" / "libfbintl.so").string(),
                                      (root / "intl" / "libfbintl.so").string(), copyError)) {
        return failWith(errorText, "cannot copy the character sets from " + library.string() +
                                       ": " + copyError);
    }
    if (!platform::copyFileAtomically((library / "intl" / "fbintl.conf").string(),
                                      (root / "intl" / "fbintl.conf").string(), copyError)) {
        return failWith(errorText,
                        "cannot copy fbintl.conf from " + library.string() + ": " + copyError);
    }
    // The messages follow the installed engine.
    fs::remove(root / "firebird.msg", error);
    fs::create_symlink(library / "firebird.msg", root / "firebird.msg", error);
    if (error) {
        return failWith(errorText, "cannot link firebird.msg: " + error.message());
    }

    const std::string plugins =
        "Plugin = UDR {\n\tModule = $(dir_plugins)/udr_engine\n"
        "\tConfig = UDR_config\n}\nConfig = UDR_config {\n\tpath = " +
        udrPluginFolder + "\n}\n";
    // SuperClassic lets the installation's processes open one file together.
    // firebird.conf comes last: its presence marks the root as complete.
    if (!writeText(root / "databases.conf", "") || !writeText(root / "plugins.conf", plugins) ||
        !writeText(root / "firebird.conf", "ServerMode = SuperClassic\n")) {
        return failWith(errorText, "cannot write the configuration files in " + root.string());
    }
    return true;
}

}  // namespace rendo
