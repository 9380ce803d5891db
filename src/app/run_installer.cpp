#include "app/run_installer.h"

#include <exception>

#include "core/installer.h"
#include "core/session.h"
#include "core/startup/end_with_failure.h"
#include "core/startup/program_end.h"
#include "core/startup/startup_sequence.h"
#include "core/util/text/event_log.h"

namespace chromaset {

int runInstaller(const RunContext& context, UserInterface& frontEnd,
                 const std::function<void(UiEvents&)>& connect,
                 const std::function<void()>& waitForUser) {
    Session session(context.registry, frontEnd);
    session.currentFolder = context.currentFolder;
    session.commandLineText = absoluteCommandLine(context.arguments, context.currentFolder);
    Installer installer(session);
    connect(installer);
    try {
        installer.load();
        frontEnd.setMainWindowVisible(true);
        if (waitForUser) {
            waitForUser();
        } else {
            installer.nextClicked();  // unattended: Next with the initial selection
        }
    } catch (const ProgramEnded&) {
    } catch (const std::exception& error) {
        // An error no step handles ends the run as a failure, with the error shown.
        try {
            endWithFailure(session, std::string("Unexpected error: ") + error.what());
        } catch (const ProgramEnded&) {
        }
    }
    logEvent("outcome", "result value " + session.resultWritten);
    return installer.exitStatus();
}

}  // namespace chromaset
