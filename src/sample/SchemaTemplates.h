#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rendo::sample {

// A database made by the same schema scripts is the same every time, and
// running them is most of the cost of a sample database. With a template
// folder (the environment's RENDO_SCHEMA_TEMPLATES; the tests set it, the
// tool's users do not), the scripts' result is made once, kept there and
// copied after. Templates and their copies are made without forced writes:
// a test's database need not survive a crash, and writing every page through
// to the disk was most of what the tests waited for.

// Where the result of running scripts (file names in scriptFolder, in order)
// is kept: named after the scripts' names and bytes, so that a changed script
// gets a template of its own. None without a template folder.
std::optional<std::filesystem::path> schemaTemplate(const std::string& scriptFolder,
                                                    const std::vector<std::string>& scripts);

// Copies file, a database just made and detached, to templateFile. A copy
// that cannot be made is left out: the template only saves time.
void keepSchemaTemplate(const std::string& file, const std::filesystem::path& templateFile);

}  // namespace rendo::sample
