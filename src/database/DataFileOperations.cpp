/*
 * Carries out file and folder operations on data sets, either on this machine or, in the server
 * modes, through selectable stored procedures of the database reached by the transaction given to
 * the constructor. Each public method hands byMode a local lambda and a server lambda, so a call
 * is answered by one side only, or false in any other mode. The server side goes through
 * ServerFileOperation or ServerLongToShortFileName: each opens its own transaction scope, reads a
 * single result row and commits. Database errors are reported there and answer false rather than
 * propagating.
 */
#include "database/DataFileOperations.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "database/ErrorReporter.h"
#include "database/ProtectedFileOperations.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"
#include "platform/FileOperations.h"
#include "platform/FileUtils.h"

namespace rendo {
namespace {

// Stand-alone mode (0) works here, the server modes (1, 2) on the database
// server; any other mode does nothing.
template <typename Local, typename Server>
bool byMode(ServerModeKind mode, Local local, Server server)
{
    if (mode == ServerModeKind::StandAlone) {
        return local();
    }
    if (isServerMode(mode)) {
        return server();
    }
    return false;
}

// Only ASCII letters change, so bytes of multibyte text pass through unchanged: "FExist" becomes
// "FEXIST".
std::string upperCased(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

// The file modes run FILEOPERATION, which takes two paths; the directory modes below run
// DIRECTORYTEST with one.
bool isFileProcedureMode(std::string_view operation)
{
    return operation == "FEXIST" || operation == "FCOPY" || operation == "FDEL";
}

bool isDirectoryProcedureMode(std::string_view operation)
{
    return operation == "DEXIST" || operation == "MKDIR" || operation == "RMDIR";
}

}  // namespace

DataFileOperations::DataFileOperations(fb::Transaction& systemTransaction)
    : m_systemTransaction(systemTransaction)
{
}

bool DataFileOperations::DataDirExists(const std::string& path, ServerModeKind mode)
{
    return byMode(
        mode,
        [&] {
            // The error_code overload makes a missing or unreadable path answer false instead of
            // throwing.
            std::error_code error;
            return std::filesystem::is_directory(path, error);
        },
        [&] { return ServerFileOperation("DExist", path); });
}

bool DataFileOperations::DataMkDir(const std::string& path, ServerModeKind mode)
{
    return byMode(
        mode, [&] { return platform::ForceFolder(path); },
        [&] { return ServerFileOperation("MkDir", path); });
}

// toRecycleBin matters only locally; the server procedure receives the path alone.
bool DataFileOperations::DataRmDir(const std::string& path, ServerModeKind mode, bool toRecycleBin)
{
    return byMode(
        mode, [&] { return protectedDelete(path, toRecycleBin, true); },
        [&] { return ServerFileOperation("RmDir", path); });
}

bool DataFileOperations::DataFileExists(const std::string& path, ServerModeKind mode)
{
    return byMode(
        mode,
        [&] {
            // As for folders, a failure to inspect the path answers false rather than throwing.
            std::error_code error;
            return std::filesystem::is_regular_file(path, error);
        },
        [&] { return ServerFileOperation("FExist", path); });
}

bool DataFileOperations::DataFileDelete(const std::string& path, ServerModeKind mode,
                                        bool toRecycleBin)
{
    return byMode(
        mode, [&] { return protectedDelete(path, toRecycleBin, true); },
        [&] { return ServerFileOperation("FDel", path); });
}

bool DataFileOperations::DataFileMove(const std::string& source, const std::string& target,
                                      ServerModeKind mode)
{
    return byMode(
        mode,
        [&] {
            // A rename: refused with its message for a protected path; any
            // other failure answers false and shows nothing.
            return protectedRename(source, target, false);
        },
        [&] {
            // A server move is a copy followed by a delete, each in its own transaction; the
            // delete runs only after a successful copy, so a failed copy leaves the source alone,
            // while a failed delete leaves both files and answers false.
            return ServerFileOperation("FCopy", source, target) &&
                   ServerFileOperation("FDel", source);
        });
}

bool DataFileOperations::DataFileCopy(const std::string& source, const std::string& target,
                                      ServerModeKind mode)
{
    return byMode(
        mode, [&] { return protectedCopy(source, target, true); },
        [&] { return ServerFileOperation("FCopy", source, target); });
}

bool DataFileOperations::DataShortPathName(const std::string& path, ServerModeKind mode,
                                           std::string& shortPath)
{
    return byMode(
        mode,
        [&] {
            // When the conversion throws, shortPath still receives the long path, so callers can
            // use it while the answer is false.
            try {
                shortPath = platform::GetShortPath(path);
                return true;
            } catch (const std::exception&) {
                shortPath = path;
                return false;
            }
        },
        [&] { return ServerLongToShortFileName(path, shortPath); });
}

// The mode check ignores case, but MODE is sent as spelled: "FExist" passes as "FEXIST" and
// reaches the procedure as "FExist". An unknown mode, an empty first path or FCOPY without a
// target answers false without touching the database.
bool DataFileOperations::ServerFileOperation(std::string_view operation, const std::string& path1,
                                             const std::string& path2)
{
    const auto upper = upperCased(operation);
    const bool fileMode = isFileProcedureMode(upper);
    if ((!fileMode && !isDirectoryProcedureMode(upper)) || path1.empty() ||
        (upper == "FCOPY" && path2.empty())) {
        return false;
    }
    try {
        fb::TransactionScope scope(m_systemTransaction);
        fb::Statement statement(m_systemTransaction,
                                fileMode
                                    ? "SELECT WBOOL FROM FILEOPERATION(:MODE,:FILEPATH1,:FILEPATH2)"
                                    : "SELECT WBOOL FROM DIRECTORYTEST(:MODE,:FILEPATH1)");
        statement.setString("MODE", operation);
        statement.setString("FILEPATH1", path1);
        if (fileMode) {
            // Only FILEOPERATION has a second parameter, so it is bound only in the file modes.
            statement.setString("FILEPATH2", path2);
        }
        auto cursor = statement.openCursor();
        // Success needs a first row whose WBOOL is exactly 1; no row, or any other value, answers
        // false.
        const bool done = cursor.fetch() && cursor.getInt32("WBOOL") == 1;
        cursor.close();
        // The commit follows the cursor's close; an error anywhere before it skips the commit and
        // leads to the report below.
        scope.commit();
        return done;
    } catch (const fb::DatabaseError& error) {
        // The message carries the upper-cased mode, not the spelling the caller passed.
        ReportDbError(error, "TDM.ServerFileOperation",
                      "サーバーへのファイル操作(" + upper + ")に失敗しました。", true);
        return false;
    }
}

bool DataFileOperations::ServerLongToShortFileName(const std::string& longName,
                                                   std::string& shortName)
{
    try {
        fb::TransactionScope scope(m_systemTransaction);
        fb::Statement statement(m_systemTransaction,
                                "SELECT SHORTNAME FROM LONGTOSHORTFILENAME(:LONGNAME)");
        statement.setString("LONGNAME", longName);
        auto cursor = statement.openCursor();
        // Holding the result aside leaves shortName untouched unless a row was read and the commit
        // succeeded.
        std::optional<std::string> found;
        if (cursor.fetch()) {
            found = cursor.getString("SHORTNAME");
        }
        cursor.close();
        scope.commit();
        if (!found) {
            // No row means the server had no short name, and shortName keeps whatever the caller
            // put in it.
            return false;
        }
        shortName = *found;
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.ServerLongToShortFileName",
                      "サーバーからのファイル名の変換(LongToShort)に失敗しました。", true);
        return false;
    }
}

}  // namespace rendo
