// Entry points of the server plugin "rendo_fileop": the file procedures the
// client runs in the server modes, and the operator password hash that
// LOGONUSERTEST checks against.
#define FB_UDR_STATUS_TYPE ::Firebird::ThrowStatusWrapper
#include <firebird/UdrCppEngine.h>
#include <ibase.h>

#include <cstring>
#include <string>
#include <string_view>

#include "DataFolderGuard.h"
#include "FileOperations.h"
#include "PasswordHash.h"

namespace rendo::udr {
namespace {

// The declared parameters (procedures.sql) are UTF8, four bytes a character,
// except the stored hash, which is ASCII.
constexpr unsigned kUtf8 = 4;
// Charset ids for the FB_INTL_VARCHAR fields below; kUtf8 is a byte width per character and
// kCharsetUtf8 a charset id, equal only in value.
constexpr unsigned kCharsetAscii = 2;
constexpr unsigned kCharsetUtf8 = 4;

// A NULL parameter and an empty string both come back as an empty view, so callers that must tell
// them apart test the null flag first; the view points into the message buffer and lives only as
// long as it does.
template <typename VarChar>
std::string_view textOf(const VarChar& value, ISC_SHORT isNull)
{
    if (isNull)
        return {};
    return std::string_view(value.str, value.length);
}

// Copies at most the field's byte capacity and drops the rest without notice, so a caller that
// must not lose text checks the size first, as longtoshortfilename does.
template <typename VarChar>
void setText(VarChar& target, std::string_view text)
{
    const std::size_t size = std::min<std::size_t>(text.size(), sizeof(target.str));
    std::memcpy(target.str, text.data(), size);
    target.length = static_cast<ISC_USHORT>(size);
}

// Raises a Firebird error with the message as its one string argument; the vector holds a pointer
// to message's characters, not a copy of them.
[[noreturn]] void raiseError(::Firebird::ThrowStatusWrapper* status, const std::string& message)
{
    const ISC_STATUS vector[] = {isc_arg_gds, isc_random, isc_arg_string,
                                 reinterpret_cast<ISC_STATUS>(message.c_str()), isc_arg_end};
    throw ::Firebird::FbException(status, vector);
}

// Read at every call: the setting is the server's, and reading it is cheap
// beside the file operation itself.
DataFolderGuard serverDataFolders(::Firebird::IMaster* master)
{
    std::string access;
    std::string root;
    ::Firebird::IConfigManager* config = master->getConfigManager();
    // Without a config manager both texts stay empty and are passed on to fromDatabaseAccess as
    // they are.
    if (config != nullptr) {
        if (const char* directory = config->getRootDirectory())
            root = directory;
        // The configuration object is released as soon as DatabaseAccess has been copied into
        // access.
        if (::Firebird::IFirebirdConf* conf = config->getFirebirdConf()) {
            if (const char* value = conf->asString(conf->getKey("DatabaseAccess")))
                access = value;
            conf->release();
        }
    }
    return DataFolderGuard::fromDatabaseAccess(access, root);
}

}  // namespace
}  // namespace rendo::udr

using namespace rendo::udr;

// The UDR macros form a small language of their own that clang-format would
// take apart.
// clang-format off
FB_UDR_BEGIN_PROCEDURE(fileoperation)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(10 * kUtf8, kCharsetUtf8), mode)
                              (FB_INTL_VARCHAR(1024 * kUtf8, kCharsetUtf8), filepath1)
                              (FB_INTL_VARCHAR(1024 * kUtf8, kCharsetUtf8), filepath2));
    FB_UDR_MESSAGE(OutMessage, (FB_INTEGER, wbool));

    // The mode is checked before any file is touched: an unknown or NULL mode (read as empty text)
    // raises an error instead of setting wbool, so a 0 in wbool comes only from the operation
    // itself.
    FB_UDR_EXECUTE_PROCEDURE
    {
        const std::string mode(textOf(in->mode, in->modeNull));
        const std::optional<FileMode> fileMode = parseFileMode(mode);
        if (!fileMode)
            raiseError(status, "FILEOPERATION: unknown MODE '" + mode + "'");
        const bool done =
            runFileOperation(serverDataFolders(procedure->master), *fileMode,
                             textOf(in->filepath1, in->filepath1Null),
                             textOf(in->filepath2, in->filepath2Null));
        out->wboolNull = FB_FALSE;
        out->wbool = done ? 1 : 0;
    }

    // One output row: the first fetch hands out the row execute filled, and every later fetch ends
    // the result set.
    FB_UDR_FETCH_PROCEDURE
    {
        if (m_fetched)
            return false;
        m_fetched = true;
        return true;
    }

    bool m_fetched = false;
FB_UDR_END_PROCEDURE

FB_UDR_BEGIN_PROCEDURE(directorytest)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(10 * kUtf8, kCharsetUtf8), mode)
                              (FB_INTL_VARCHAR(1024 * kUtf8, kCharsetUtf8), filepath1));
    FB_UDR_MESSAGE(OutMessage, (FB_INTEGER, wbool));

    // Same order as fileoperation: the mode is validated first, then the folder guard is read from
    // the server's settings for this call.
    FB_UDR_EXECUTE_PROCEDURE
    {
        const std::string mode(textOf(in->mode, in->modeNull));
        const std::optional<DirectoryMode> directoryMode = parseDirectoryMode(mode);
        if (!directoryMode)
            raiseError(status, "DIRECTORYTEST: unknown MODE '" + mode + "'");
        const bool done = runDirectoryOperation(serverDataFolders(procedure->master),
                                                *directoryMode,
                                                textOf(in->filepath1, in->filepath1Null));
        out->wboolNull = FB_FALSE;
        out->wbool = done ? 1 : 0;
    }

    FB_UDR_FETCH_PROCEDURE
    {
        if (m_fetched)
            return false;
        m_fetched = true;
        return true;
    }

    bool m_fetched = false;
FB_UDR_END_PROCEDURE

FB_UDR_BEGIN_PROCEDURE(longtoshortfilename)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(1024 * kUtf8, kCharsetUtf8), longname));
    FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(1024 * kUtf8, kCharsetUtf8), shortname));

    // Input and output fields have the same byte capacity, so when the short name would not fit,
    // falling back to the long name keeps setText from cutting it.
    FB_UDR_EXECUTE_PROCEDURE
    {
        if (in->longnameNull) {
            // A NULL long name gives a NULL short name rather than an empty one.
            out->shortnameNull = FB_TRUE;
            return;
        }
        const std::string_view longName = textOf(in->longname, in->longnameNull);
        std::string shortName = longToShortFileName(serverDataFolders(procedure->master), longName);
        if (shortName.size() > sizeof(out->shortname.str))
            shortName = longName;
        out->shortnameNull = FB_FALSE;
        setText(out->shortname, shortName);
    }

    FB_UDR_FETCH_PROCEDURE
    {
        if (m_fetched)
            return false;
        m_fetched = true;
        return true;
    }

    bool m_fetched = false;
FB_UDR_END_PROCEDURE

FB_UDR_BEGIN_FUNCTION(password_verify)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(64 * kUtf8, kCharsetUtf8), pasword)
                              (FB_INTL_VARCHAR(160, kCharsetAscii), stored));
    // The result is always set and never NULL, whatever the inputs.
    FB_UDR_MESSAGE(OutMessage, (FB_BOOLEAN, result));

    FB_UDR_EXECUTE_FUNCTION
    {
        // No stored hash or no password given: never a match.
        const bool match = !in->paswordNull && !in->storedNull &&
                           password::verify(textOf(in->pasword, in->paswordNull),
                                            textOf(in->stored, in->storedNull));
        out->resultNull = FB_FALSE;
        out->result = match ? FB_TRUE : FB_FALSE;
    }
FB_UDR_END_FUNCTION

FB_UDR_BEGIN_FUNCTION(password_hash)
    FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(64 * kUtf8, kCharsetUtf8), pasword));
    // 160 ASCII bytes hold the longest stored form: 14 for the prefix and its separator, up to 8
    // digits at kMaxIterations, two more separators, 32 salt and 64 hash digits, 120 in all, so
    // setText never cuts a hash.
    FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(160, kCharsetAscii), result));

    FB_UDR_EXECUTE_FUNCTION
    {
        if (in->paswordNull) {
            // A NULL password yields a NULL result rather than a hash of empty text.
            out->resultNull = FB_TRUE;
            return;
        }
        const std::optional<std::string> hashed =
            password::hash(textOf(in->pasword, in->paswordNull));
        if (!hashed)
            raiseError(status, "PASSWORD_HASH: no random salt available");
        out->resultNull = FB_FALSE;
        setText(out->result, *hashed);
    }
FB_UDR_END_FUNCTION

FB_UDR_IMPLEMENT_ENTRY_POINT
// clang-format on
