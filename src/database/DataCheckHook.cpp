/*
 * Keeps one process-wide data check hook, created empty on first use.
 */
#include "database/DataCheckHook.h"

namespace rendo {

DataCheckFunction& DataCheckHook()
{
    static DataCheckFunction hook;
    return hook;
}

}  // namespace rendo
