#pragma once

#include <string>
#include <vector>

// The files of one company data set in a folder, the company database and its
// companions named like it ("ndacc.fdb", "ndacc.ini", ...), and their copy
// from one folder into another as a whole.

namespace rendo {

// Whether path holds a Firebird database: a regular file whose first page is
// a header page of a known on-disk structure and page size, and whose length
// is a whole number of pages. why gets the reason when not.
bool looksLikeDatabaseFile(const std::string& path, std::string& why);

// The regular files of folder named like databaseFile with any extension, in
// name order. Symbolic links and other kinds are not the data set's.
std::vector<std::string> dataSetFileNames(const std::string& folder,
                                          const std::string& databaseFile);

// Copies those files from source into target (created when missing), whole or
// not at all: every file is first written beside its target under a
// temporary name and read back against its source, the database file must
// look like one, and only then do the copies take the targets' places. On
// failure (also a stop request, which is passed on) the target folder holds
// exactly what it held before, and error says why in Japanese.
bool copyDataSetFiles(const std::string& source, const std::string& target,
                      const std::string& databaseFile, std::string& error);

// The temporary name of a copy in progress; left behind only by a killed run
// and removed by the next copy into the folder.
inline constexpr const char* kCopyInProgressSuffix = ".rendo-copy";

}  // namespace rendo
