#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The shared drives: network drives (networkFolders) and folders the user
// assigned, each holding the product's shared folder, and the one-letter
// drive names the shared lists are keyed on.
//
// The letters live in a settings file of the user (sharedDriveSettingsFile):
// section [LETTERS] gives each folder ever listed its letter, so a folder
// keeps its letter while it is away and after; section [ASSIGNED] holds the
// folders the user assigned, which count as shared drives from then on.
// Both map a letter to a folder ("Z=/mnt/office").

namespace rendo::platform {

struct SharedDrive {
    std::string letter;  // one character, "D" to "Z"
    std::string folder;  // at its real location
    std::string source;  // its universal name
    bool assigned = false;
};

// RENDO_SHARED_DRIVE_LETTERS, else "rendo/SharedDrives.ini" in the user's
// application data folder.
std::string sharedDriveSettingsFile();

// The letters a drive may get, "D" to "Z".
inline constexpr char kFirstDriveLetter = 'D';
inline constexpr char kLastDriveLetter = 'Z';

// The first letter from "Z" downwards that is not in used; empty when none.
std::string nextFreeDriveLetter(const std::vector<std::string>& used);

// The drives whose folder holds shareDir, by letter. A folder seen for the
// first time gets the first free letter and the settings file is saved;
// when that fails, error (when given) says why and the drives are still
// answered. A mount table that cannot be read leaves the declared and
// assigned folders.
std::vector<SharedDrive> listSharedDrives(std::string_view shareDir, std::string* error = nullptr);

// The letters no listed drive holds, from "Z" downwards.
std::vector<std::string> freeDriveLetters(const std::vector<SharedDrive>& drives);

enum class AssignResult { Assigned, NoShareFolder, BadFolder, BadLetter, NotSaved };
// Makes folder a shared drive with the letter: refused when the folder does
// not exist (BadFolder), holds no shareDir (NoShareFolder) or the letter is
// not one of "D" to "Z" (BadLetter). Another folder's hold on the letter
// ends. NotSaved with error when the settings file could not be written
// (then nothing changed).
AssignResult assignSharedDrive(const std::string& folder, const std::string& letter,
                               std::string_view shareDir, std::string* error = nullptr);

// The shared location of a drive: its folder joined with shareDir.
std::string sharedLocationOf(const SharedDrive& drive, std::string_view shareDir);
// The combo entry: "Z: <source> (<folder>)", or "Z: (<folder>)" when the
// source is the folder itself.
std::string driveEntryText(const SharedDrive& drive);
// The drive whose shared location is location (both at their real place);
// none when no drive has it.
std::optional<std::size_t> driveOfLocation(const std::vector<SharedDrive>& drives,
                                           std::string_view location, std::string_view shareDir);

// Whether path lies below folder (not the folder itself) once both are taken
// at their real location, symbolic links and ".." resolved. False for an
// empty path or folder.
bool isInsideFolder(std::string_view path, std::string_view folder);

}  // namespace rendo::platform
