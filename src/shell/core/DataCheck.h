#pragma once

#include <cstdint>
#include <string>

namespace rendo {

class TDM;

// The program's data check: validates the company database of the data set
// in folder (on this machine for host "" or "127.0.0.1", else on that
// server). A damaged one sets DataDamagedFlag, is told to the user unless
// silent, and is marked damaged in the data list and in its data
// information. Answers 1 when sound, 0 when damaged. The marking is best
// effort: its failures change nothing of the answer. A check that could not
// run (refused, the file in use) marks nothing, is told to the user unless
// silent, and answers 1, as a check that was not made.
std::int32_t checkDataSet(TDM& module, const std::string& host, const std::string& folder,
                          bool silent);

// Installs CheckDataSet as the process's data check hook for its lifetime,
// as the main window does from creation to destruction.
class DataCheckHookScope {
public:
    explicit DataCheckHookScope(TDM& module);
    ~DataCheckHookScope();
    DataCheckHookScope(const DataCheckHookScope&) = delete;
    DataCheckHookScope& operator=(const DataCheckHookScope&) = delete;
};

}  // namespace rendo
