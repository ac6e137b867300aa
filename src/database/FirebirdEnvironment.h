#pragma once

#include <string>

namespace rendo {

// A stand-alone installation keeps a Firebird configuration root of its own
// in <DataRoot>/firebird: an engine in SuperClassic mode, so that every
// program of the installation can open the same database files at once, and
// one lock folder that all of them share (processes that share a file must
// share the lock folder too, or they damage it).

// The root of the data root's installation.
std::string firebirdRootOf(const std::string& dataRoot);

enum class FirebirdEnvironment {
    // The data root has no configuration root; nothing was changed.
    NoRoot,
    // FIREBIRD and FIREBIRD_LOCK now name the installation's root and lock
    // folder.
    Prepared,
    // FIREBIRD was set already: the engine's configuration is the caller's.
    AlreadySet,
};

// Points the embedded engine at the installation's root when
// <dataRoot>/firebird/firebird.conf exists and FIREBIRD is not set. The lock
// folder is set with it, whatever FIREBIRD_LOCK said, because a shared engine
// with a lock folder of its own would open the files beside the others
// unguarded. Must run before the first use of the client library, which reads
// the variables once.
FirebirdEnvironment prepareFirebirdEnvironment(const std::string& dataRoot);

// Writes a configuration root in folder (created when missing): firebird.conf
// for SuperClassic, plugins.conf whose UDR engine loads modules from
// udrPluginFolder (the folder of librendo_fileop.so), the international
// character sets as a real copy, the message file, and the shared lock folder,
// group-writable with the set-group-id bit where the file system allows.
// The Firebird files come from $FIREBIRD_LIB, else the distribution's
// /usr/lib/x86_64-linux-gnu/firebird/3.0. False with errorText (when given)
// filled on failure.
bool createFirebirdRoot(const std::string& folder, const std::string& udrPluginFolder,
                        std::string* errorText = nullptr);

}  // namespace rendo
