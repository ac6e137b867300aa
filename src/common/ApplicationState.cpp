/*
 * Holds the process's single TSystemDef, created on first use, and derives an operator's number
 * from its code.
 */
#include "common/ApplicationState.h"

namespace rendo {

TSystemDef& ApplicationState()
{
    static TSystemDef state;
    return state;
}

std::int32_t operatorNumberOf(std::int32_t operatorCode, std::int32_t groupId)
{
    // The product is widened to 64 bits so it cannot overflow; code 10003 with GroupId 1 gives 3.
    const std::int64_t divisor = static_cast<std::int64_t>(groupId) * 10000;
    if (divisor == 0) {
        return operatorCode;
    }
    return static_cast<std::int32_t>(operatorCode % divisor);
}

}  // namespace rendo
