/*
 * Builds the install layout once from build-time macros, and compares a folder against its bin
 * folder.
 */
#include "common/InstallLayout.h"

#include <filesystem>
#include <system_error>

namespace rendo {

const InstallLayout& installLayout()
{
    static const InstallLayout layout{RENDO_INSTALL_BINDIR, RENDO_INSTALL_CONFIGDIR,
                                      RENDO_INSTALL_DATADIR, RENDO_INSTALL_UDRDIR};
    return layout;
}

bool isInstalledProgramFolder(const std::string& folder)
{
    if (folder.empty()) {
        return false;
    }
    std::error_code error;
    // Compares file identity, so links resolve; an error, such as either path missing, means not
    // installed.
    const bool same = std::filesystem::equivalent(folder, installLayout().binFolder, error);
    return !error && same;
}

}  // namespace rendo
