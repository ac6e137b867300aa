#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database/DataFileOps.h"

namespace rendo {

namespace fb {
class Transaction;
}

// The file operations of the machine that holds the data: the local file
// system in stand-alone mode, the database server's file procedures of the
// system database in the server modes.
class DataFileOperations final : public DataFileOps {
public:
    // systemTransaction: the system database's read-committed transaction,
    // in which the server modes run the procedures.
    explicit DataFileOperations(fb::Transaction& systemTransaction);

    bool DataDirExists(const std::string& path, ServerModeKind mode) override;
    bool DataMkDir(const std::string& path, ServerModeKind mode) override;
    bool DataRmDir(const std::string& path, ServerModeKind mode, bool toRecycleBin) override;
    bool DataFileExists(const std::string& path, ServerModeKind mode) override;
    bool DataFileDelete(const std::string& path, ServerModeKind mode, bool toRecycleBin) override;
    // The server form copies, then deletes the source only when the copy
    // succeeded.
    bool DataFileMove(const std::string& source, const std::string& target,
                      ServerModeKind mode) override;
    bool DataFileCopy(const std::string& source, const std::string& target,
                      ServerModeKind mode) override;
    bool DataShortPathName(const std::string& path, ServerModeKind mode,
                           std::string& shortPath) override;

    // One of "FEXIST", "FCOPY", "FDEL", "DEXIST", "MKDIR", "RMDIR" in any
    // letter case, done by the database server. An unknown operation, an
    // empty path1 or a copy without path2 answers false before the database
    // is touched. Database errors are reported and answer false.
    bool ServerFileOperation(std::string_view operation, const std::string& path1,
                             const std::string& path2 = {});
    // The server's short form of longName; on failure shortName is left as
    // it was.
    bool ServerLongToShortFileName(const std::string& longName, std::string& shortName);

private:
    fb::Transaction& m_systemTransaction;
};

}  // namespace rendo
