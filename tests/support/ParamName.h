#pragma once

#include <gtest/gtest.h>

#include <string>

namespace rendo::test {

// Names each case of a parameterised suite by its `name` field.
struct ParamName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const
    {
        return info.param.name;
    }
};

}  // namespace rendo::test
