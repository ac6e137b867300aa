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
// name order. Symbolic links and other kinds are not the data set's. False
// when the folder could not be read to its end.
bool dataSetFileNames(const std::string& folder, const std::string& databaseFile,
                      std::vector<std::string>& names);

// Copies those files from source into target (created when missing): every
// file is first written beside its target under a temporary name and read
// back against its source, the database file must look like one, and only
// then do the copies take the targets' places, the database file first. A
// failure before that (also a stop request, which is passed on) leaves the
// target folder as it was; each file is replaced whole, the set as a whole
// is guarded by the caller (a shared data set's claim). error says why in
// Japanese.
bool copyDataSetFiles(const std::string& source, const std::string& target,
                      const std::string& databaseFile, std::string& error);

// The temporary name of a copy in progress; left behind only by a killed run
// and removed by the next copy into the folder.
inline constexpr const char* kCopyInProgressSuffix = ".rendo-copy";

}  // namespace rendo
