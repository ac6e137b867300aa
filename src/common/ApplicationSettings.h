#pragma once

#include <string>
#include <string_view>

namespace rendo {

class IniFile;

// The application settings file (AppIniFile in the data root): one section
// per connection kind with the database server, the system folder and the
// database account the program attaches with.
namespace settings {

inline constexpr std::string_view kLocalSection = "LOCAL";
inline constexpr std::string_view kServerSection = "SERVER";
inline constexpr std::string_view kUserKey = "USER";
inline constexpr std::string_view kPasswordKey = "PASSWORD";

// The database account of an installation whose settings name none: the
// account the installation's databases grant their rights to. A site that
// changes the account writes USER and PASSWORD into its settings file; the
// program keeps no other copy of these values.
inline constexpr std::string_view kDefaultDbUser = "NORDEN";
inline constexpr std::string_view kDefaultDbPassword = "tormip";

}  // namespace settings

// Keeps a copy of the settings file beside it before it is written afresh:
// "<file>.bak", or "<file>.bak2", "<file>.bak3", ... when earlier copies
// exist (an earlier copy is never replaced). The copy has the file's bytes
// and permissions and is synced to disk. Answers the copy's path; empty with
// errorText filled when no copy could be made.
std::string keepSettingsBackup(const std::string& file, std::string& errorText);

// The database user of a connection section, upper-cased; the default account
// when the key is missing.
std::string readDbUser(const IniFile& file, std::string_view section);
// The database password of a connection section, lower-cased; the default
// account's when the key is missing.
std::string readDbPassword(const IniFile& file, std::string_view section);

}  // namespace rendo
