#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rendo {

class TDM;

// A schema version of a company database.
struct SchemaVersion {
    std::int32_t major = 0;
    std::int32_t minor1 = 0;
    std::int32_t minor2 = 0;

    friend auto operator<=>(const SchemaVersion&, const SchemaVersion&) = default;
};

// "%d.%d.%d".
std::string schemaVersionText(const SchemaVersion& version);

// The decision of the update box TDbUpdateBox, which is never shown: whether
// a data set's schema is behind the accounting product's newest update step
// and how its version relates to this program.
class DbUpdateCheck {
public:
    // 0: the data are newer than this program; 1: they can be updated or are
    // current; 2: same major and minor 1 as the latest step, newer minor 2.
    enum Compatibility : std::int32_t { Newer = 0, Updatable = 1, NewerRevision = 2 };

    // The update steps of the company database in order; the last one is
    // the latest version.
    static std::span<const SchemaVersion> steps();

    // module answers an empty version text (SetDbVersion); without one an
    // empty text reads as 0.0.0.
    explicit DbUpdateCheck(TDM* module = nullptr) : m_module(module) {}

    // Decides for kind 1 (company database); other kinds only reset.
    // A text that is not three numbers separated by "." reads as 0.0.0.
    void Prepare(std::int32_t kind, std::string_view versionText);
    // Reads the connected company database's version; a failure is reported
    // ("データベースバージョンの取得に失敗しました。") and leaves 0.0.0.
    void SetDbVersion();

    bool UpdateNeeded() const { return m_updateNeeded; }
    std::int32_t compatibility() const { return m_compatibility; }
    // Index into steps() of the first step newer than the data; -1 when none.
    std::int32_t FirstStep() const { return m_firstStep; }
    const SchemaVersion& version() const { return m_version; }
    const SchemaVersion& LatestVersion() const { return m_latest; }

private:
    TDM* m_module;
    SchemaVersion m_version;
    SchemaVersion m_latest;
    std::int32_t m_compatibility = Updatable;
    std::int32_t m_firstStep = -1;
    bool m_updateNeeded = false;
};

}  // namespace rendo
