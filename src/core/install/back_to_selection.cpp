// SPDX-License-Identifier: MIT
#include "core/install/back_to_selection.h"

#include "core/startup/end_with_failure.h"
#include "core/util/text/event_log.h"

namespace chromaset {

StepEnd refuseSelectionThatDoesNotFit(const Services& services, RunRecord& record,
                                      const std::string& message) {
    if (!services.ui.letsUserChooseAgain()) return endWithFailure(services, record, message);
    // Logged before the window opens, so the log holds the message even if the run ends while it
    // is shown.
    logEvent("message", message);
    // An end during the message wins over the return to the tree, and the outcome line is not
    // logged.
    if (const StepEnd end = services.ui.showMessage(message, std::string(kApplicationTitle));
        !goesOn(end)) {
        return end;
    }
    logEvent("outcome", "nothing copied: back to the tree to change the selection");
    return StepEnd::BackToSelection;
}

}  // namespace chromaset
