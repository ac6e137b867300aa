/*
 * Loads the profile and, on failure, sends a waiting caller a failed close reason through its
 * window before reporting false.
 */
#include "shell/gui/WizardStart.h"

#include <cstdint>

#include "shell/core/StartUpChecks.h"
#include "shell/core/WizardFlow.h"
#include "shell/gui/CallerWindowLink.h"

namespace rendo::gui {

bool loadProfileOrTellCaller(const CallerArguments& caller, const std::string& executablePath)
{
    if (loadProfile(executablePath)) {
        return true;
    }
    // Only a run started by a calling program has a window to notify.
    if (caller.callerMode) {
        CallerWindowLink(caller.callerWindow)
            .notify(caller.callerMessage, caller.callerParam,
                    static_cast<std::int32_t>(CloseReason::Failed));
    }
    return false;
}

}  // namespace rendo::gui
