#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo::fb {
class Attachment;
}

namespace rendo::sample {

// One statement of an isql script, without its terminator and comments, and
// the line it starts on.
struct ScriptStatement {
    std::string text;
    int line = 0;

    friend bool operator==(const ScriptStatement&, const ScriptStatement&) = default;
};

// Splits an isql script at its terminator. "SET TERM x" changes the
// terminator and is not returned. Literals ('...', q'{...}') and quoted
// identifiers are kept whole, so a terminator inside them does not split;
// comments are dropped. Throws SampleError for an unterminated literal,
// identifier or comment, and for text after the last terminator.
std::vector<ScriptStatement> splitSqlScript(std::string_view script);

// Runs a UTF-8 script the way isql with AUTODDL OFF does: every statement in
// one transaction until COMMIT (or ROLLBACK), the rest committed at the end.
// Of the isql commands only "SET SQL DIALECT 3", "SET NAMES UTF8" and
// "SET AUTODDL OFF" are accepted (they describe what this runner does
// anyway); INPUT, CONNECT, CREATE DATABASE and other isql-only settings
// throw SampleError, as does a failing statement (with the script name, the
// line and the server's message).
void runSqlScript(fb::Attachment& attachment, std::string_view script,
                  const std::string& scriptName);
void runSqlScriptFile(fb::Attachment& attachment, const std::string& path);

}  // namespace rendo::sample
