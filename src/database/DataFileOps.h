#pragma once

#include <cstdint>
#include <string>

#include "common/ApplicationState.h"

namespace rendo {

// File operations on the machine that holds the data: this computer in
// stand-alone mode (0), the database server in the server modes (1, 2).
// Every operation takes the mode last and answers false for any other mode.
class DataFileOps {
public:
    virtual ~DataFileOps() = default;

    virtual bool DataDirExists(const std::string& path, ServerModeKind mode) = 0;
    virtual bool DataMkDir(const std::string& path, ServerModeKind mode) = 0;
    virtual bool DataRmDir(const std::string& path, ServerModeKind mode, bool toRecycleBin) = 0;
    virtual bool DataFileExists(const std::string& path, ServerModeKind mode) = 0;
    virtual bool DataFileDelete(const std::string& path, ServerModeKind mode,
                                bool toRecycleBin) = 0;
    virtual bool DataFileMove(const std::string& source, const std::string& target,
                              ServerModeKind mode) = 0;
    virtual bool DataFileCopy(const std::string& source, const std::string& target,
                              ServerModeKind mode) = 0;
    // shortPath gets the short form; on failure it is left as it was (the
    // stand-alone form gives the path itself).
    virtual bool DataShortPathName(const std::string& path, ServerModeKind mode,
                                   std::string& shortPath) = 0;
};

}  // namespace rendo
