#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ApplicationState.h"
#include "platform/FileLock.h"

namespace rendo {

struct TDataInfomationRec;

// The use of a data set shared between programs: which states let a program
// take it up, the box that says why not, and the guard under which the
// programs of this machine read and write a stand-alone data set's use marks
// (STATUS with its operator in the information file) one at a time.

inline constexpr const char* kNoDataMessage = "このフォルダには財務データがありません。\r";

// The states a chosen folder may be in: 1, and in the server modes also 2.
bool isAcceptedState(ServerModeKind mode, std::int32_t state);

// The box that tells why a data set cannot be used (caption, a main text
// shown in red, detail lines).
struct DataStateMessage {
    std::string caption;
    std::string mainText;
    std::vector<std::string> details;
};

// A box with the detail lines of the folder and of the operator in status.
DataStateMessage dataStateBox(std::string caption, std::string mainText, const std::string& path,
                              const TDataInfomationRec& status);
// The state box of a folder whose status refuses it.
DataStateMessage stateMessageOf(const std::string& path, const TDataInfomationRec& status);
// The box as one text: the main text, then the detail lines.
std::string stateMessageText(const DataStateMessage& box);

// The use recorded in a stand-alone data folder's information file: STATUS
// (1 when there is no file or key), OPCODE and OPERATOR.
TDataInfomationRec recordedUse(const std::string& folder);

// Held while a program checks a stand-alone data set's use marks and writes
// its own: a lock file beside the information file. Taken again inside the
// same process it is shared; without a lock file (a read-only folder) it
// guards nothing.
class DataUseGuard {
public:
    explicit DataUseGuard(const std::string& folder);

    static std::string lockFileOf(const std::string& folder);

private:
    platform::FileLock m_lock;
};

}  // namespace rendo
