/*
 * Refuses a start while the accounting program, its tools or another copy of the wizard holds its
 * named lock; otherwise it takes the wizard's own lock.
 */
#include "shell/core/SingleStart.h"

#include "common/UserMessages.h"

namespace rendo {
namespace {

constexpr const char* kAlreadyRunning = "アプリケーションは既に起動しています。";

}  // namespace

std::optional<platform::NamedLock> guardSingleStart()
{
    const struct {
        const char* name;
        const char* message;
    } refusals[] = {
        {kAccountingLock, "Quorvex財務が起動しています。同時に起動することは出来ません。"},
        {kAccountingToolsLock,
         "Quorvex財務ツールが起動しています。同時に起動することは出来ません。"},
        {kWizardLock, kAlreadyRunning},
    };
    // The locks are looked up in the table's order, and only the first one found is reported.
    for (const auto& refusal : refusals) {
        if (platform::NamedLock::exists(refusal.name)) {
            showMessage(MessageKind::Information, refusal.message);
            return std::nullopt;
        }
    }
    auto lock = platform::NamedLock::acquire(kWizardLock);
    if (!lock) {
        // Another copy took it between the look and the take.
        showMessage(MessageKind::Information, kAlreadyRunning);
    }
    // The answer is empty both on a refusal and on a lost race, so the caller ends in either case.
    return lock;
}

}  // namespace rendo
