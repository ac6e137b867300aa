#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// The conditions a data list is shown with; stored per operator and list
// type in KENSAKUJYOKEN.
struct TDataKensakuRec {
    std::int32_t OPCODE = 0;
    std::int32_t LISTTYPE = 0;  // 0 the data selection, 1 the shared one
    std::int32_t JYOKENUSE = 0;
    std::int32_t DATATYPE = 0;  // -13: 1 or 3
    std::int32_t CODETYPE = 0;
    std::string DATACODE;
    std::string DATANAME;
    std::int32_t TANTO = 0;
    std::string DATAVER;
    std::string DATAVER2;
    // 0 exact "major.minor", 1 major only, 2 at least "major.minor".
    std::int32_t DataVerMode = 0;
    std::string SEIHINNAME;
    std::int32_t SORTCOL = 0;   // a grid column 0-6
    std::int32_t SORTTYPE = 0;  // 1 descending
    std::string spare1;
    std::string spare2;
};

// SORTCOL as stored and as a grid column: 1 ↔ 2, 2 ↔ 3, 3 ↔ 4, 4 ↔ 5,
// 5 ↔ 6, 6 ↔ 1, anything else ↔ 0.
std::int32_t sortColumnOfStored(std::int32_t stored);
std::int32_t storedOfSortColumn(std::int32_t column);

class TDM;

// The conditions row of KENSAKUJYOKEN for record.OPCODE and record.LISTTYPE,
// each statement in a transaction of its own unless one is active (then the
// caller commits). A failure in a transaction of its own is rolled back,
// reported and answers false; in the caller's transaction it is thrown.

// Reads the row into record (every other field starting empty); a missing
// row is inserted at once with the empty conditions.
bool SelectRecord(TDM& module, TDataKensakuRec& record);
// Stores the sort column and order.
bool UpdateRecordSortField(TDM& module, const TDataKensakuRec& record);
// Stores every stored field.
bool UpdateRecord(TDM& module, const TDataKensakuRec& record);

}  // namespace rendo
