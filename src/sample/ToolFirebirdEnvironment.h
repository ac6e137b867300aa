#pragma once

#include <string>

namespace rendo::sample {

// The Firebird configuration of the process that builds sample databases: a
// private configuration root in a temporary folder, whose engine loads the
// plugin from udrFolder, with a lock folder of its own. Only files that no
// other process knows yet are opened, so nothing is shared.
//
// FIREBIRD and FIREBIRD_LOCK are set (replacing values that may name another
// installation, whose engine might lack the plugin); the client library reads
// them once, so the object must be made before the process's first database
// call and kept until its last. The destructor removes the folder.
class ToolFirebirdEnvironment {
public:
    explicit ToolFirebirdEnvironment(const std::string& udrFolder);
    ~ToolFirebirdEnvironment();
    ToolFirebirdEnvironment(const ToolFirebirdEnvironment&) = delete;
    ToolFirebirdEnvironment& operator=(const ToolFirebirdEnvironment&) = delete;

    const std::string& root() const { return m_root; }

private:
    std::string m_folder;
    std::string m_root;
};

}  // namespace rendo::sample
