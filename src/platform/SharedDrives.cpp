/*
 * Manages the folders that can serve as shared drives and the drive letter each one carries. The
 * settings file has two sections: ASSIGNED holds letters set through assignSharedDrive, and
 * LETTERS holds every letter handed out, so a folder keeps its letter between runs.
 * listSharedDrives merges network folders with assigned ones and keeps those that hold the share
 * folder. It gives letters from ASSIGNED, then LETTERS, then new ones, and saves the file only
 * when it hands out a new letter. Folders are compared at their real location throughout.
 */
#include "platform/SharedDrives.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/IniFile.h"
#include "platform/Environment.h"
#include "platform/NetworkDrives.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"

namespace rendo::platform {
namespace {

constexpr const char* kLetters = "LETTERS";
constexpr const char* kAssigned = "ASSIGNED";

bool isDriveLetter(std::string_view letter)
{
    // The letter must already be a single character inside the range; entriesOf upper-cases keys
    // before this test.
    return letter.size() == 1 && letter[0] >= kFirstDriveLetter && letter[0] <= kLastDriveLetter;
}

struct LetterEntry {
    std::string letter;
    std::string folder;
};

// The section's entries whose key is a drive letter and whose value names a
// folder.
std::vector<LetterEntry> entriesOf(const IniFile& file, const char* section)
{
    std::vector<LetterEntry> entries;
    for (const std::string& key : file.keys(section)) {
        std::string letter = key;
        std::transform(letter.begin(), letter.end(), letter.begin(), [](unsigned char c) {
            // ASCII-only upper-casing, so "y" and "Y" name the same letter whatever the locale.
            return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        });
        const std::string folder = file.readString(section, key);
        // Keys that are not one letter, and empty values, are skipped silently.
        if (isDriveLetter(letter) && !folder.empty()) {
            entries.push_back({letter, folder});
        }
    }
    return entries;
}

bool holdsShareDir(const std::string& folder, std::string_view shareDir)
{
    // With an empty name the drive folder itself would pass, so it is refused.
    if (shareDir.empty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::is_directory(joinPath(folder, shareDir), error);
}

bool saveFile(IniFile& file, std::string* error)
{
    const std::string folder = std::filesystem::path(file.fileName()).parent_path().string();
    std::error_code ignored;
    // A failure here is left for flush to report.
    std::filesystem::create_directories(folder, ignored);
    if (file.flush()) {
        return true;
    }
    if (error != nullptr) {
        *error = file.errorString();
    }
    return false;
}

// Removes every entry of the section that has the letter or the folder.
void forget(IniFile& file, const char* section, const std::string& letter,
            const std::string& folder)
{
    for (const LetterEntry& entry : entriesOf(file, section)) {
        // Stored folders are resolved first, since folder is a real location; the write that
        // follows then leaves one entry for the letter and none other for the folder.
        if (entry.letter == letter || realPath(entry.folder) == folder) {
            file.deleteKey(section, entry.letter);
        }
    }
}

}  // namespace

std::string sharedDriveSettingsFile()
{
    if (auto file = environmentValue("RENDO_SHARED_DRIVE_LETTERS")) {
        return *file;
    }
    return joinPath(joinPath(GetAppDataFolder(false), "rendo"), "SharedDrives.ini");
}

std::string nextFreeDriveLetter(const std::vector<std::string>& used)
{
    // Searches from the last letter down, so new letters come from the top of the range; empty
    // when every letter is used.
    for (char c = kLastDriveLetter; c >= kFirstDriveLetter; --c) {
        const std::string letter(1, c);
        if (std::find(used.begin(), used.end(), letter) == used.end()) {
            return letter;
        }
    }
    return {};
}

std::vector<SharedDrive> listSharedDrives(std::string_view shareDir, std::string* error)
{
    IniFile file(sharedDriveSettingsFile());
    std::vector<SharedDrive> candidates;
    // A folder met twice keeps its first source and counts as assigned if either entry is.
    auto add = [&candidates](SharedDrive drive) {
        for (SharedDrive& seen : candidates) {
            if (seen.folder == drive.folder) {
                seen.assigned = seen.assigned || drive.assigned;
                return;
            }
        }
        candidates.push_back(std::move(drive));
    };
    try {
        for (NetworkFolder& folder : networkFolders()) {
            add({{}, std::move(folder.folder), std::move(folder.source), false});
        }
    } catch (const std::system_error&) {
        // Without the mount table the declared and assigned folders remain.
    }
    for (const LetterEntry& entry : entriesOf(file, kAssigned)) {
        const std::string folder = realPath(entry.folder);
        std::string source = folder;
        try {
            // A folder that is not on a network drive keeps its own path as source.
            source = GetUniversalPath(folder);
        } catch (const std::system_error&) {
        }
        add({entry.letter, folder, source, true});
    }

    std::vector<SharedDrive> drives;
    for (SharedDrive& drive : candidates) {
        // Only folders holding shareDir are offered; the entries of the others stay in the file.
        if (holdsShareDir(drive.folder, shareDir)) {
            drives.push_back(std::move(drive));
        }
    }

    const std::vector<LetterEntry> assigned = entriesOf(file, kAssigned);
    const std::vector<LetterEntry> known = entriesOf(file, kLetters);
    std::vector<std::string> taken;
    // A letter already taken by an earlier drive is skipped, so two drives never get the same
    // letter from these lists.
    auto letterIn = [&taken](const std::vector<LetterEntry>& entries, const std::string& folder) {
        for (const LetterEntry& entry : entries) {
            if (realPath(entry.folder) == folder &&
                std::find(taken.begin(), taken.end(), entry.letter) == taken.end()) {
                return entry.letter;
            }
        }
        return std::string();
    };
    // Assigned letters first, then the letters remembered, then new ones.
    for (SharedDrive& drive : drives) {
        // Only a drive that came from an ASSIGNED entry looks there, so its chosen letter wins
        // over a remembered one.
        drive.letter = drive.assigned ? letterIn(assigned, drive.folder) : std::string();
        if (!drive.letter.empty()) {
            taken.push_back(drive.letter);
        }
    }
    for (SharedDrive& drive : drives) {
        if (drive.letter.empty()) {
            drive.letter = letterIn(known, drive.folder);
            if (!drive.letter.empty()) {
                taken.push_back(drive.letter);
            }
        }
    }
    bool changed = false;
    for (SharedDrive& drive : drives) {
        if (!drive.letter.empty()) {
            continue;
        }
        // A letter no folder ever had, else one only an absent folder had.
        std::vector<std::string> remembered = taken;
        for (const LetterEntry& entry : known) {
            remembered.push_back(entry.letter);
        }
        for (const LetterEntry& entry : assigned) {
            remembered.push_back(entry.letter);
        }
        drive.letter = nextFreeDriveLetter(remembered);
        if (drive.letter.empty()) {
            drive.letter = nextFreeDriveLetter(taken);
        }
        // No letter is free; the drive is removed below.
        if (drive.letter.empty()) {
            continue;
        }
        taken.push_back(drive.letter);
        forget(file, kLetters, drive.letter, drive.folder);
        file.writeString(kLetters, drive.letter, drive.folder);
        changed = true;
    }
    drives.erase(std::remove_if(drives.begin(), drives.end(),
                                [](const SharedDrive& drive) { return drive.letter.empty(); }),
                 drives.end());
    if (changed) {
        // A save failure only fills error; the drives found are returned anyway.
        saveFile(file, error);
    }
    // Results come sorted by letter, whatever order the folders were found in.
    std::sort(drives.begin(), drives.end(),
              [](const SharedDrive& a, const SharedDrive& b) { return a.letter < b.letter; });
    return drives;
}

std::vector<std::string> freeDriveLetters(const std::vector<SharedDrive>& drives)
{
    std::vector<std::string> letters;
    // Descending like nextFreeDriveLetter, so the first entry is what nextFreeDriveLetter would
    // pick given these drives' letters.
    for (char c = kLastDriveLetter; c >= kFirstDriveLetter; --c) {
        const std::string letter(1, c);
        const bool held = std::any_of(drives.begin(), drives.end(), [&](const SharedDrive& drive) {
            return drive.letter == letter;
        });
        if (!held) {
            letters.push_back(letter);
        }
    }
    return letters;
}

AssignResult assignSharedDrive(const std::string& folder, const std::string& letter,
                               std::string_view shareDir, std::string* error)
{
    if (!isDriveLetter(letter)) {
        return AssignResult::BadLetter;
    }
    std::error_code ignored;
    if (folder.empty() || !std::filesystem::is_directory(folder, ignored)) {
        return AssignResult::BadFolder;
    }
    const std::string real = realPath(folder);
    if (!holdsShareDir(real, shareDir)) {
        return AssignResult::NoShareFolder;
    }
    IniFile file(sharedDriveSettingsFile());
    // Clearing by letter and by folder in both sections takes the letter off any other folder and
    // drops the folder's old letter, so the pair is unique afterwards.
    forget(file, kAssigned, letter, real);
    forget(file, kLetters, letter, real);
    // Written to both sections, so listSharedDrives also finds the letter among the known ones.
    file.writeString(kAssigned, letter, real);
    file.writeString(kLetters, letter, real);
    if (!saveFile(file, error)) {
        return AssignResult::NotSaved;
    }
    return AssignResult::Assigned;
}

std::string sharedLocationOf(const SharedDrive& drive, std::string_view shareDir)
{
    return joinPath(drive.folder, shareDir);
}

std::string driveEntryText(const SharedDrive& drive)
{
    // A local folder, whose source is its own path, shows as "Y: (/srv/local)"; a network one
    // shows as "Y: //srv/data (/mnt/share)".
    if (drive.source.empty() || drive.source == drive.folder) {
        return drive.letter + ": (" + drive.folder + ")";
    }
    return drive.letter + ": " + drive.source + " (" + drive.folder + ")";
}

std::optional<std::size_t> driveOfLocation(const std::vector<SharedDrive>& drives,
                                           std::string_view location, std::string_view shareDir)
{
    if (location.empty()) {
        return std::nullopt;
    }
    // Trailing '/' or '\\' are dropped so that "/mnt/share/Share/" matches the drive's share
    // location; the result is an index into drives.
    const std::string wanted = realPath(withoutTrailingDelimiters(location));
    for (std::size_t i = 0; i < drives.size(); ++i) {
        if (realPath(sharedLocationOf(drives[i], shareDir)) == wanted) {
            return i;
        }
    }
    return std::nullopt;
}

bool isInsideFolder(std::string_view path, std::string_view folder)
{
    if (path.empty() || folder.empty()) {
        return false;
    }
    const std::string realFolder = realPath(folder);
    const std::string realItem = realPath(path);
    // The item must be longer than the folder, so the folder itself is not inside it.
    if (realFolder.empty() || realItem.size() <= realFolder.size()) {
        return false;
    }
    if (realFolder == "/") {
        return true;
    }
    // The delimiter test keeps "/mnt/share2/x" out of "/mnt/share".
    return realItem.starts_with(realFolder) && realItem[realFolder.size()] == pathDelimiter;
}

}  // namespace rendo::platform
