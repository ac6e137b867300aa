#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ApplicationState.h"
#include "database/TDataPlaceList.h"

namespace rendo {

class DataFileOps;
struct TAppInfoRec;

// Where the place box reads and saves the places: the place list of the
// system database (DataPlaceListStore), or what a test puts in its stead.
class DataPlaceStore {
public:
    virtual ~DataPlaceStore() = default;
    // All places in display order; false (and an empty list) on failure.
    virtual bool readAll() = 0;
    virtual std::vector<TDataPlaceEntry>& entries() = 0;
    virtual bool placeHoldsData(std::int32_t rec) = 0;
    // Saves and resets the changed entries; throws after rolling back.
    virtual void saveChanges() = 0;
};

// The place list of the system database.
class DataPlaceListStore final : public DataPlaceStore {
public:
    explicit DataPlaceListStore(TDM& module);
    bool readAll() override;
    std::vector<TDataPlaceEntry>& entries() override;
    bool placeHoldsData(std::int32_t rec) override;
    void saveChanges() override;

private:
    TDataPlaceList m_list;
};

// The captions and states of the place box's command buttons for a row.
struct DataPlaceButtons {
    std::string f2 = "F2:";
    bool f2Enabled = false;
    std::string f3 = "F3:";
    bool f3Enabled = false;
    std::string f5 = "F5:";
    bool f5Enabled = false;
    bool upEnabled = false;
    bool downEnabled = false;
};

// The place box's work without a screen: the rows of all places, the
// command buttons, and the edits, each saved at once. Messages go through
// the message interface; the folder of a new place is made on the machine
// that holds the data.
class DataPlaceEditor {
public:
    DataPlaceEditor(DataPlaceStore& store, DataFileOps& files, ServerModeKind mode);

    bool open();
    const std::vector<TDataPlaceEntry>& rows() const { return m_store.entries(); }
    std::int32_t rowCount() const;
    // The row of the place, else 0.
    std::int32_t rowOfPlace(std::int32_t rec) const;
    DataPlaceButtons buttons(std::int32_t row) const;

    // Each answers true when the rows changed (and were saved).
    bool createPlace(std::int32_t row, const std::string& typedName);
    bool renamePlace(std::int32_t row, const std::string& typedName);
    bool removePlace(std::int32_t row);
    // Up (-1) or down (+1); answers the row that is current afterwards.
    std::int32_t movePlace(std::int32_t row, std::int32_t step);

    // The grid's hint; an OEM edition names its own server folder.
    static std::string gridHint(const TAppInfoRec& profile, std::uint8_t oemFlag);

private:
    bool validRow(std::int32_t row) const;
    // A trimmed name that may be saved; else tells why not.
    static bool acceptableName(const std::string& name);
    TDataPlaceEntry& entry(std::int32_t row);
    // False when the save failed; the rows are then read again.
    bool save();

    DataPlaceStore& m_store;
    DataFileOps& m_files;
    ServerModeKind m_mode;
};

}  // namespace rendo
