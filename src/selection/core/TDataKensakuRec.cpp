#include "selection/core/TDataKensakuRec.h"

namespace rendo {

std::int32_t sortColumnOfStored(std::int32_t stored)
{
    switch (stored) {
        case 1:
            return 2;
        case 2:
            return 3;
        case 3:
            return 4;
        case 4:
            return 5;
        case 5:
            return 6;
        case 6:
            return 1;
        default:
            return 0;
    }
}

std::int32_t storedOfSortColumn(std::int32_t column)
{
    switch (column) {
        case 2:
            return 1;
        case 3:
            return 2;
        case 4:
            return 3;
        case 5:
            return 4;
        case 6:
            return 5;
        case 1:
            return 6;
        default:
            return 0;
    }
}

}  // namespace rendo
