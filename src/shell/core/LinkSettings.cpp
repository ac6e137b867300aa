/*
 * Copies the variant's link settings between the text column SISETUMST.XSTR7 and a working file in
 * the temporary folder. LoadLinkSettings reads the column in its own transaction, ends it, and
 * then writes the lines as CRLF-ended CP932 text with an atomic write. SaveLinkSettings reads and
 * converts the file first and only then updates the column in a second transaction. Both
 * directions split and rejoin the lines, so line ends become CRLF either way.
 */
#include "shell/core/LinkSettings.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "common/ApplicationState.h"
#include "common/AtomicFile.h"
#include "common/Cp932.h"
#include "common/UserMessages.h"
#include "database/AccQuery.h"
#include "database/TDM.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"
#include "platform/Paths.h"

namespace rendo {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The lines of a text as a string list reads them: CRLF, LF or CR end a
// line, and a final line end adds no empty line.
std::vector<std::string> splitLines(std::string_view text)
{
    // "a\r\nb\rc\n" gives a, b and c; "a\n\nb" keeps the empty line between, and a text of only
    // line ends gives that many empty lines.
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// The lines written back as a string list saves them.
std::string joinLines(const std::vector<std::string>& lines)
{
    // Every line, the last included, gets CRLF; no lines give an empty text.
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string readWorkingFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw LinkSettingsError("連動設定ファイルを読み込めませんでした。\r" + path);
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read that fails partway also throws, rather than passing on part of the file.
    if (in.bad()) {
        throw LinkSettingsError("連動設定ファイルを読み込めませんでした。\r" + path);
    }
    // Unreadable bytes become "?" as the platform's conversion makes them, so
    // that one bad byte does not keep the rest of the settings from the data.
    std::string text = cp932::toUtf8Lenient(bytes);
    replaceAll(text, kReplacementCharacter, "?");
    return text;
}

void showDatabaseError(const fb::DatabaseError& error)
{
    showMessage(MessageKind::Error, std::string("ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ\r") + error.what() + "\r\r");
}

}  // namespace

bool keepsLinkSettings(std::string_view variantCode)
{
    return variantCode == "HJ" || variantCode == "UG_G" || variantCode == "RC";
}

std::string linkSettingsFile()
{
    return platform::joinPath(ApplicationState().TempDir, "SlRendo.ini");
}

void LoadLinkSettings(TDM& module, std::string_view variantCode)
{
    if (!keepsLinkSettings(variantCode)) {
        return;
    }
    std::vector<std::string> lines;
    {
        fb::TransactionScope scope(module.IBTransactionDAT(),
                                   fb::TransactionScope::OnFailure::Commit);
        try {
            auto query = module.CreateAccQuery("ACCDAT", false);
            auto& select = query->prepare("SELECT XSTR7 FROM SISETUMST\nWHERE SCODE=' '");
            auto cursor = select.openCursor();
            // With several matching rows the last one's text wins; no row or NULL leaves lines
            // empty, which writes an empty file.
            while (cursor.fetch()) {
                lines = splitLines(cursor.getString("XSTR7").value_or(std::string()));
            }
        } catch (const fb::DatabaseError& error) {
            showDatabaseError(error);
            throw;
        }
        scope.commit();
    }
    const std::string path = linkSettingsFile();
    // A nonzero answer from the atomic write counts as failure.
    if (writeFileAtomically(path, cp932::fromUtf8Lenient(joinLines(lines))) != 0) {
        throw LinkSettingsError("連動設定ファイルを書き込めませんでした。\r" + path);
    }
}

void SaveLinkSettings(TDM& module, std::string_view variantCode)
{
    if (!keepsLinkSettings(variantCode)) {
        return;
    }
    // The file is read and converted before the transaction opens, so a file error leaves the
    // database untouched; splitting and joining again turns LF or CR ends into CRLF.
    const std::string text = joinLines(splitLines(readWorkingFile(linkSettingsFile())));
    fb::TransactionScope scope(module.IBTransactionDAT());
    try {
        auto query = module.CreateAccQuery("ACCDAT", false);
        auto& update = query->prepare("UPDATE SISETUMST SET XSTR7=:XSTR7\nWHERE SCODE=' '");
        update.setString("XSTR7", text);
        update.execute();
    } catch (const fb::DatabaseError& error) {
        // The transaction is abandoned before the message is shown and the error passed on.
        scope.abandon();
        showDatabaseError(error);
        throw;
    }
    scope.commit();
}

}  // namespace rendo
