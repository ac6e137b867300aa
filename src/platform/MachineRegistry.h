#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/IniFile.h"

namespace rendo::platform {

// The machine part of the registry (HKEY_LOCAL_MACHINE), read only, kept as an
// INI file: a section per key path, a Name=Value line per string value:
//
//   [SOFTWARE\VANTOR\rididodorir08]
//   Product=ノルデン財務
//
// Paths match without regard to ASCII case; a leading "\" and the prefix
// "HKEY_LOCAL_MACHINE\" may be given or left out, in the file as in calls. A
// key exists when it has a section or when a section lies below it, as
// Windows keeps intermediate keys. A missing file holds no keys.
class MachineRegistry {
public:
    // The file named by RENDO_REGISTRY_FILE, else /etc/rendo/registry.ini.
    MachineRegistry();
    explicit MachineRegistry(const std::string& fileName);

    static std::string defaultFileName();

    bool keyExists(std::string_view path) const;
    // The names of the keys directly below the path, each once, in the order
    // they first appear in the file.
    std::vector<std::string> subKeyNames(std::string_view path) const;
    // nullopt when the key or the value is missing.
    std::optional<std::string> readString(std::string_view path, std::string_view valueName) const;

private:
    struct Key {
        std::string path;     // normalised
        std::string section;  // as the file names it
    };

    std::vector<Key> m_keys;
    IniFile m_file;
};

}  // namespace rendo::platform
