#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/ApplicationState.h"
#include "selection/core/DataState.h"

namespace rendo {

struct TDataInfomationRec;
struct TDataListRec;

// "－", "使用中", …, "破損"; "状態不明" for any other value.
std::string sentakuStatusName(std::int32_t status);

// The box of a lock held by another operator.
DataStateMessage foreignLockMessageOf(const std::string& path, const TDataInfomationRec& status);

// What a click on a row's lock column does, by the folder's state (0 no
// data), the row's holder and the operator in the folder's status record.
struct LockDecision {
    enum class Action { Nothing, Lock, Unlock, ForeignLockBox, StateBox };
    Action action = Action::Nothing;
    std::int32_t holder = 0;  // the holder afterwards
};
LockDecision decideLockClick(std::int32_t folderState, std::int32_t holder,
                             std::int32_t statusOperator, std::int32_t operatorCode,
                             std::int32_t groupId);

// A record taken over from its folder's status record.
void updateRecordFromStatus(TDataListRec& record, const TDataInfomationRec& status,
                            std::int32_t operatorCode, std::int32_t groupId);
// A record made an empty row: only REC, NETDRIVE and PASNAME stay.
void resetToEmptyRow(TDataListRec& record);

}  // namespace rendo
