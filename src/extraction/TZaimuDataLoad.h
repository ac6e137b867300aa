#pragma once

#include <cstdint>

namespace rendo {

// What a loader's run answers. The numbers are the ones callers of the
// loaders have always tested, so they stay as they are.
enum class DataLoadResult : std::int32_t {
    // At least one record was read and written.
    Written = 1,
    // There was nothing to read; nothing but the empty container is written.
    NoData = 3,
    // Reading failed and the loader has shown the cause; nothing is written.
    Failed = 16,
};

// The common base of the accounting-data loaders.
class TZaimuDataLoad {
public:
    TZaimuDataLoad() = default;
    virtual ~TZaimuDataLoad() = default;
    TZaimuDataLoad(const TZaimuDataLoad&) = delete;
    TZaimuDataLoad& operator=(const TZaimuDataLoad&) = delete;
};

}  // namespace rendo
