#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rendo {

class TDM;

// A failure of the link settings other than the database's: the working
// file could not be read or written. The message is for the user.
class LinkSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the variant keeps its link settings in the company database
// ("HJ", "RC", "UG_G"); for all others the two operations do nothing.
bool keepsLinkSettings(std::string_view variantCode);

// The working file "SlRendo.ini" in the temporary folder of ApplicationState.
std::string linkSettingsFile();

// After a data set was connected: the text of SISETUMST.XSTR7 (row SCODE
// ' ') becomes the working file, one line a CRLF-ended line in CP932; no row
// or NULL gives an empty file. A database error is shown ("ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ")
// and passed on as fb::DatabaseError; a file that cannot be written throws
// LinkSettingsError.
void LoadLinkSettings(TDM& module, std::string_view variantCode);

// After an export run: the working file goes back into SISETUMST.XSTR7. A
// missing or unreadable file throws LinkSettingsError before the database is
// touched; a database error is shown and passed on, and what this call
// started is rolled back. Bytes of the file that are not CP932 are stored
// as "?".
void SaveLinkSettings(TDM& module, std::string_view variantCode);

}  // namespace rendo
