// SPDX-License-Identifier: MIT
#include "core/install/back_to_selection.h"

#include "core/startup/end_with_failure.h"
#include "core/util/text/event_log.h"

namespace chromaset {

void refuseSelectionThatDoesNotFit(Session& session, const std::string& message) {
    if (!session.ui.letsUserChooseAgain()) endWithFailure(session, message);
    logEvent("message", message);
    session.ui.showMessage(message, std::string(kApplicationTitle));
    logEvent("outcome", "nothing copied: back to the tree to change the selection");
    throw BackToSelection{};
}

}  // namespace chromaset
