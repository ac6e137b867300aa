#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

class TDM;

// One data place (row of DATAPLACEMAN) as the place box edits it.
struct TDataPlaceEntry {
    enum State : std::int32_t { Unchanged = 0, Created = 1, Changed = 2, Removed = 9 };
    std::int32_t REC = 0;
    std::int32_t state = Unchanged;
    std::int32_t ORDERKBN = 0;
    std::string PATH;
    std::string NAME;  // empty: the place is not in use
    std::string spare;
};

// The data places of a server installation (DATAPLACEMAN), filled with
// its 100 rows on first use. Reads fail into an empty list.
class TDataPlaceList {
public:
    explicit TDataPlaceList(TDM& module);

    // All 100 places in order (ORDER BY ORDERKBN,REC), or only the named.
    bool readAll();
    bool readNamed();
    std::vector<TDataPlaceEntry>& entries() { return m_entries; }
    const std::vector<TDataPlaceEntry>& entries() const { return m_entries; }

    // The list operations of the data selection; each reads the named
    // places afresh.
    std::string namesText();                    // names joined with "\r"
    std::int32_t recAt(std::int32_t index);     // -1 outside
    std::string pathAt(std::int32_t index);     // empty outside
    std::int32_t indexOfRec(std::int32_t rec);  // -1 absent
    std::string pathOfRec(std::int32_t rec);    // empty absent

    // Swaps the entry at index with the one above (delta -1) or below (+1),
    // then numbers every entry by its position from 1, marking each whose
    // ORDERKBN changes as Changed. Answers the moved entry's new index, or
    // index itself when there is no neighbour that way.
    std::int32_t moveEntry(std::int32_t index, std::int32_t delta);

    // True when a data-list row of the place has a folder that exists on
    // the server, or the query fails (the removal is then refused).
    bool placeHoldsData(std::int32_t rec);
    // Saves every entry whose state is not Unchanged in one transaction and
    // resets the states; throws the database error after rolling back.
    void saveChanges();

private:
    bool ensureRows();
    TDM& m_module;
    std::vector<TDataPlaceEntry> m_entries;
};

}  // namespace rendo
