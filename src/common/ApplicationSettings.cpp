#include "common/ApplicationSettings.h"

#include "common/IniFile.h"
#include "common/StringUtils.h"

namespace rendo {

std::string ReadDbUser(const IniFile& file, std::string_view section)
{
    return asciiUpper(file.readString(section, settings::kUserKey, settings::kDefaultDbUser));
}

std::string ReadDbPassword(const IniFile& file, std::string_view section)
{
    return asciiLower(
        file.readString(section, settings::kPasswordKey, settings::kDefaultDbPassword));
}

}  // namespace rendo
