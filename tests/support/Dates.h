#pragma once

#include "common/Date.h"

namespace rendo::test {

// A calendar date the test knows to be valid.
inline Date ymd(int year, int month, int day)
{
    return Date::fromYmd(year, month, day).value();
}

}  // namespace rendo::test
