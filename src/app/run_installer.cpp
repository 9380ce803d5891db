#include "app/run_installer.h"

#include <cstdio>
#include <exception>

#include "core/installer.h"
#include "core/session.h"
#include "core/startup/end_with_failure.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/util/text/event_log.h"
#ifdef _WIN32
#include "platform/win32/text/win32_text.h"
#else
#include "platform/text/icu_number_format.h"
#endif

namespace chromaset {

int runInstaller(const RunContext& context, UserInterface& frontEnd,
                 const std::function<void(UiEvents&)>& connect) {
    Session session(context.registry, frontEnd, context.fileSystem, context.textDecoder,
                    context.components);
    session.currentFolder = context.currentFolder;
    session.commandLineText = absoluteCommandLine(context.arguments, context.currentFolder);
    // The size label's separators come from the user's locale.
#ifdef _WIN32
    const Win32NumberFormat numberFormat;
#else
    const IcuNumberFormat numberFormat;
#endif
    session.numberFormat = &numberFormat;
    Installer installer(session);
    connect(installer);
    try {
        installer.load();
    } catch (const ProgramEnded&) {
    } catch (const std::exception& error) {
        // Even the failure exit failed (its message could not be shown): still no success.
        writeResultValue(session, layout::kResultFailed);
        std::fprintf(stderr, "Chromaset: %s\n", error.what());
    }
    logEvent("outcome", session.resultWritten.empty() ? std::string("no result value written")
                                                      : "result value " + session.resultWritten);
    return installer.exitStatus();
}

}  // namespace chromaset
