/*
 * Finds the schema script folder and the server plugin folder by probing candidate folders in
 * order, and checks afterwards that every needed file is there. locateSampleResources only records
 * what it finds and leaves a folder empty when no candidate holds the probe file.
 * checkSampleResources is the step that throws.
 */
#include "sample/SampleResources.h"

#include <filesystem>
#include <system_error>

#include "common/InstallLayout.h"
#include "platform/Paths.h"
#include "sample/SampleError.h"

namespace rendo::sample {
namespace {

constexpr const char* kResourcePluginFile = "librendo_fileop.so";
constexpr const char* kScripts[] = {"system.sql", "system-base.sql", "company.sql",
                                    "company-base.sql", "udr/procedures.sql"};

bool isFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Returns the first non-empty candidate that holds file, made absolute; empty when none does.
std::string firstHolding(std::initializer_list<std::string> folders, const char* file)
{
    for (const std::string& folder : folders) {
        if (!folder.empty() && isFile(platform::joinPath(folder, file))) {
            return platform::absolutePath(folder);
        }
    }
    return {};
}

}  // namespace

SampleResources locateSampleResources()
{
    const std::string bin = platform::executableFolder();
    // Without a known executable folder, the candidates beside the executable stay empty and
    // firstHolding passes over them.
    std::string besideScripts;
    std::string besideUdr;
    if (!bin.empty()) {
        besideScripts = platform::joinPath(bin, "../share/rendo/db");
        besideUdr = platform::joinPath(bin, "../udr");
    }
    SampleResources resources;
    // Only system.sql is probed here; the other scripts are first checked by checkSampleResources.
    resources.scriptFolder = firstHolding({besideScripts, RENDO_SAMPLE_SCRIPT_DIR}, "system.sql");
    // Installed, the plugin lives where the Firebird server loads it.
    resources.udrFolder = firstHolding({besideUdr, installLayout().udrFolder, RENDO_SAMPLE_UDR_DIR},
                                       kResourcePluginFile);
    return resources;
}

void checkSampleResources(const SampleResources& resources)
{
    // Scripts are checked in list order, and the first missing one throws; an empty folder counts
    // as missing.
    for (const char* script : kScripts) {
        if (resources.scriptFolder.empty() ||
            !isFile(platform::joinPath(resources.scriptFolder, script))) {
            throw SampleError(
                "データベースのスクリプト " + std::string(script) + " が見つかりません。",
                "探した場所: " + resources.scriptFolder);
        }
    }
    if (resources.udrFolder.empty() ||
        !isFile(platform::joinPath(resources.udrFolder, kResourcePluginFile))) {
        throw SampleError(
            std::string("サーバープラグイン ") + kResourcePluginFile + " が見つかりません。",
            "探した場所: " + resources.udrFolder);
    }
}

}  // namespace rendo::sample
