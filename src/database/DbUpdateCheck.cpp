/*
 * Decides from a company database's schema version whether update steps are pending and how that
 * version compares with the newest step. Prepare takes the version from the given text through
 * parseVersion, or from the database through SetDbVersion when the text is empty. It then
 * classifies the version against the last entry of kSteps and finds the first step above it.
 * Versions compare field by field through the defaulted ordering: major first, then minor1, then
 * minor2.
 */
#include "database/DbUpdateCheck.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"

namespace rendo {
namespace {

// Kept in ascending order: Prepare takes the first entry greater than the data's version as the
// first pending step, and the last entry as the latest version.
constexpr SchemaVersion kSteps[] = {
    {0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {0, 1, 5}, {0, 2, 0}, {0, 2, 1},
    {0, 2, 2}, {0, 3, 0}, {0, 3, 1}, {0, 3, 2}, {0, 3, 3}, {0, 3, 4}, {0, 4, 0},
    {0, 4, 1}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 5}, {2, 0, 0},
    {2, 0, 4}, {3, 0, 0}, {3, 0, 1}, {3, 0, 3}, {3, 0, 4}, {3, 0, 6}, {3, 0, 7},
    {4, 0, 0}, {4, 0, 2}, {5, 0, 0}, {5, 0, 2}, {5, 0, 5}, {6, 0, 0}, {6, 1, 0},
    {6, 1, 3}, {7, 0, 0}, {7, 0, 2}, {7, 0, 3}, {7, 0, 4}, {8, 0, 0},
};

// Rejects empty text, trailing characters and out-of-range values, so "8", "-1" and "007" parse,
// while " 8", "8a" and "" do not.
std::optional<std::int32_t> number(std::string_view text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Splits at every dot, keeping empty pieces. "8.0.0" gives three numbers; "8.0" (two parts),
// "8.0.0." (four parts) and "8..0" (an empty part) all fall back to 0.0.0.
SchemaVersion parseVersion(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        parts.push_back(
            text.substr(start, dot == std::string_view::npos ? text.npos : dot - start));
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    if (parts.size() != 3) {
        return {};
    }
    const auto major = number(parts[0]);
    const auto minor1 = number(parts[1]);
    const auto minor2 = number(parts[2]);
    if (!major || !minor1 || !minor2) {
        return {};
    }
    return {*major, *minor1, *minor2};
}

}  // namespace

std::string schemaVersionText(const SchemaVersion& version)
{
    // Three 32-bit values with signs need at most 35 characters, so the text is never cut.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%d.%d.%d", version.major, version.minor1, version.minor2);
    return buffer;
}

std::span<const SchemaVersion> DbUpdateCheck::steps()
{
    return kSteps;
}

void DbUpdateCheck::Prepare(std::int32_t kind, std::string_view versionText)
{
    m_updateNeeded = false;
    m_firstStep = -1;
    // Latest is {8, 0, 0}.
    m_latest = steps().back();
    if (kind != 1) {
        return;
    }
    if (versionText.empty()) {
        SetDbVersion();
    } else {
        m_version = parseVersion(versionText);
    }

    // With the latest at 8.0.0: 7.5.0 is Updatable, 8.0.0 is Updatable (current), 8.0.1 is
    // NewerRevision, 8.1.0 is Newer, and 9.0.0 is Newer.
    if (m_version.major < m_latest.major) {
        m_compatibility = Updatable;
    } else if (m_version.major == m_latest.major) {
        if (m_version.minor1 == m_latest.minor1 && m_latest.minor2 < m_version.minor2) {
            m_compatibility = NewerRevision;
        } else if (m_latest.minor1 >= m_version.minor1) {
            m_compatibility = Updatable;
        } else {
            m_compatibility = Newer;
        }
    } else {
        m_compatibility = Newer;
    }

    const auto all = steps();
    // For 7.0.3 the first greater entry is 7.0.4 at index 39. For 0.0.0 it is index 0, so every
    // step is pending. For 8.0.0 or anything newer nothing is greater, so UpdateNeeded stays false
    // and FirstStep stays -1.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] > m_version) {
            m_firstStep = static_cast<std::int32_t>(i);
            m_updateNeeded = true;
            break;
        }
    }
}

void DbUpdateCheck::SetDbVersion()
{
    m_version = {};
    if (m_module == nullptr) {
        return;
    }
    try {
        auto query = m_module->CreateAccQuery("ACCDAT", false);
        fb::TransactionScope scope(query->transaction(), fb::TransactionScope::OnFailure::Commit);
        // Sorted descending, so the first row is the highest recorded version. An empty table
        // leaves 0.0.0.
        auto cursor = query
                          ->prepare(
                              "SELECT MAJOR,MINOR1 AS MINOR,MINOR2 AS REV FROM ACCVERSION\n"
                              "ORDER BY MAJOR DESC,MINOR1 DESC,MINOR2 DESC")
                          .openCursor();
        if (cursor.fetch()) {
            // A NULL column reads as 0.
            m_version = {cursor.getInt32("MAJOR").value_or(0), cursor.getInt32("MINOR").value_or(0),
                         cursor.getInt32("REV").value_or(0)};
            cursor.close();
        }
        scope.commit();
    } catch (const fb::DatabaseError& error) {
        m_version = {};
        ReportDbError(error, "TDbUpdateBox.SetDbVersion",
                      "データベースバージョンの取得に失敗しました。", false);
    }
}

}  // namespace rendo
