#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "firebird/DatabaseError.h"
#include "selection/core/DataPlaceEditor.h"

namespace rendo::test {

// The places as the system database holds them after the first use: what
// is saved lives in `table`, the editor works on `entries`. A save can be
// made to fail like a database that refuses it.
class PlaceTable final : public DataPlaceStore {
public:
    explicit PlaceTable(const std::string& systemDir)
    {
        for (std::int32_t rec = 0; rec < 100; ++rec) {
            TDataPlaceEntry place;
            place.REC = rec;
            place.ORDERKBN = rec + 1;
            std::array<char, 8> number{};
            std::snprintf(number.data(), number.size(), "%.2d", rec);
            place.PATH = rec == 0 ? systemDir : systemDir + number.data();
            place.NAME = rec == 0 ? "標準の場所" : "";
            table.push_back(place);
        }
    }

    bool readAll() override
    {
        m_entries = table;
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a.ORDERKBN != b.ORDERKBN ? a.ORDERKBN < b.ORDERKBN : a.REC < b.REC;
        });
        ++reads;
        return true;
    }
    std::vector<TDataPlaceEntry>& entries() override { return m_entries; }
    bool placeHoldsData(std::int32_t rec) override { return rec == placeWithData; }
    void saveChanges() override
    {
        if (failSaving) {
            throw fb::DatabaseError("lock conflict on no wait transaction", -913, "40001",
                                    {335544345});
        }
        for (TDataPlaceEntry& place : m_entries) {
            if (place.state != TDataPlaceEntry::Unchanged) {
                saved.push_back(place);
                table[static_cast<std::size_t>(place.REC)] = place;
                table[static_cast<std::size_t>(place.REC)].state = TDataPlaceEntry::Unchanged;
                place.state = TDataPlaceEntry::Unchanged;
            }
        }
    }

    std::vector<TDataPlaceEntry> table;
    // Every entry handed to a save, with its state.
    std::vector<TDataPlaceEntry> saved;
    std::int32_t placeWithData = -1;
    bool failSaving = false;
    int reads = 0;

private:
    std::vector<TDataPlaceEntry> m_entries;
};

}  // namespace rendo::test
