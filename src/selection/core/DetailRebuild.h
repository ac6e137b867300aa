#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rendo {

class TDM;
class DetailDataSource;
struct DetailBoxInput;

// What the window does around the rebuild: the progress dialog, the wait
// for the background work (called about every 300 ms) and the end, which
// also drops the input queued meanwhile.
struct RebuildHooks {
    std::function<void()> showProgress;
    std::function<void()> waiting;
    std::function<void()> closeProgress;
};

// The files of a rebuild: the company database, its working copy and the
// backup, each "%s/%s" joined.
struct RebuildFiles {
    std::string database;
    std::string workingCopy;
    std::string backup;
};
RebuildFiles rebuildFilesOf(const std::string& dataPath, bool fromSharedSelection);

// Rebuilds a data set's company database from a backup of itself after
// asking; true when it was rebuilt (and the success shown). status is the
// folder's status (10: damaged, with a further warning).
bool rebuildDatabase(TDM& module, DetailDataSource& source, const DetailBoxInput& input,
                     std::int32_t status, const RebuildHooks& hooks);

}  // namespace rendo
