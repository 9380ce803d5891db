#include "core/startup/end_with_failure.h"

#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/event_log.h"

namespace chromaset {

void writeResultValue(Session& session, std::string_view value) {
    writeRegValue(layout::kInstallKey, session.registry.currentUser, layout::kResultValue, value);
    session.resultWritten = std::string(value);
}

void endWithFailure(Session& session, const std::string& message) {
    writeResultValue(session, layout::kResultFailed);
    logEvent("message", message);
    session.ui.showMessage(message, std::string(kApplicationTitle));
    session.ui.setMainWindowVisible(false);
    endProgram();
}

}  // namespace chromaset
