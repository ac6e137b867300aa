#pragma once

namespace rendo {

// The common base of the accounting-data loaders.
class TZaimuDataLoad {
public:
    TZaimuDataLoad() = default;
    virtual ~TZaimuDataLoad() = default;
    TZaimuDataLoad(const TZaimuDataLoad&) = delete;
    TZaimuDataLoad& operator=(const TZaimuDataLoad&) = delete;
};

}  // namespace rendo
