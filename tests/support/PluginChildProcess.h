#pragma once

#include <filesystem>
#include <string>

namespace rendo::test {

// A shell word: text in single quotes, quotes inside escaped.
std::string shellQuoted(const std::string& text);

// The embedded engine loads the server plugin only when its configuration
// root names the plugin's folder, and it reads that root once per process. So
// a test that needs the plugin runs again in a child process: this makes a
// root with the plugin in workFolder/firebird and runs the current test alone
// in a child with FIREBIRD, FIREBIRD_LOCK and childVariable (= the root) set.
// A failing, skipped or missing child test fails the calling test.
void runCurrentTestWithPluginRoot(const std::filesystem::path& workFolder,
                                  const std::string& childVariable);

}  // namespace rendo::test
