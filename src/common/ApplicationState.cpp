#include "common/ApplicationState.h"

namespace rendo {

TSystemDef& ApplicationState()
{
    static TSystemDef state;
    return state;
}

}  // namespace rendo
