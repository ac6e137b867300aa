#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo::fb {

// SQL as the server takes it: every ":NAME" replaced by "?", and the names in
// the order of the "?" marks, upper-cased. A name used twice appears twice.
// A "?" written in the text stays and gets an empty name.
struct TranslatedSql {
    std::string sql;
    std::vector<std::string> names;
};

// Literals ('...', q'{...}'), quoted identifiers and comments are copied
// unchanged, and so is a ':' before a digit (array bounds). PSQL (EXECUTE
// BLOCK, CREATE/ALTER/RECREATE of procedures, triggers, functions, packages)
// is passed whole: there ":name" is a variable.
TranslatedSql translateNamedParameters(std::string_view sql);

// A parameter or column name as names are matched: ASCII letters
// upper-cased, every other byte kept.
std::string upperCaseName(std::string_view name);

}  // namespace rendo::fb
