// SPDX-License-Identifier: MIT
#include "app/run_installer.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

#include "core/installer.h"
#include "core/run_values.h"
#include "core/services.h"
#include "core/startup/end_with_failure.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/util/files/read_only_file_system.h"
#include "core/util/registry/dry_run_hive.h"
#include "core/util/text/event_log.h"
#include "platform/signals/termination_signals.h"
#ifdef _WIN32
#include "platform/win32/text/win32_text.h"
#else
#include "platform/text/icu_number_format.h"
#endif

namespace chromaset {

int runInstaller(const RunContext& context, UserInterface& frontEnd,
                 const std::function<void(UiEvents&)>& connect) {
    // A dry run sees the real registry and disk and changes neither: its registry writes are
    // held in memory and listed, and a change of the disk is refused.
    RunSummary* summary = nullptr;
    const auto listWrite = [&summary](const std::string& key, const std::string& name,
                                      const std::string& data, bool deleted) {
        if (summary) summary->registryChange({key, name, data, deleted});
    };
    std::optional<DryRunHive> dryUser;
    std::optional<DryRunHive> dryMachine;
    std::optional<ReadOnlyFileSystem> readOnly;
    if (context.dryRun) {
        dryUser.emplace(context.registry.currentUser, listWrite);
        dryMachine.emplace(context.registry.localMachine, listWrite);
        readOnly.emplace(context.fileSystem);
    }
    const Registry registry = context.dryRun ? Registry{*dryUser, *dryMachine} : context.registry;
    FileSystem& files = context.dryRun ? static_cast<FileSystem&>(*readOnly) : context.fileSystem;
    GivenValues given;
    given.dryRun = context.dryRun;
    given.currentFolder = context.currentFolder;
    given.commandLineText = absoluteCommandLine(context.arguments, context.currentFolder);
    // The size label's separators come from the user's locale.
#ifdef _WIN32
    const Win32NumberFormat numberFormat;
#else
    const IcuNumberFormat numberFormat;
#endif
    Installer installer(Services{registry, frontEnd, files, context.textDecoder, context.components,
                                 context.machine},
                        std::move(given), &numberFormat, context.failureWrittenAtStart);
    summary = &installer.summary();
    setActivityObserver(&installer.summary());
    connect(installer);
    try {
        // One that came while the front end was made (the window module loads for a while).
        StepEnd end = StepEnd::Continue;
        if (const int early = takeTerminationSignal()) {
            end = installer.terminationRequested(terminationSignalName(early));
        }
        // Every path of the load ends the run: its value says nothing the result value does
        // not.
        if (goesOn(end)) static_cast<void>(installer.load());
    } catch (const std::exception& error) {
        // Even the failure exit failed (its message could not be shown): still no success.
        installer.writeFailedResult();
        std::fprintf(stderr, "Chromaset: %s\n", error.what());
    }
    const std::string outcome = installer.resultWritten().empty()
                                    ? std::string("no result value written")
                                    : "result value " + installer.resultWritten();
    logEvent("outcome",
             context.dryRun ? "dry run, nothing written; a real run's " + outcome : outcome);
    setActivityObserver(nullptr);
    if (context.dryRun && !installer.destinationRoot().empty()) {
        // The free space is part of a dry run's account even when nothing is to be copied.
        uint64_t freeBytes = 0;
        if (files.freeSpaceOf(installer.destinationRoot(), freeBytes))
            installer.summary().space(0, freeBytes);
    }
    if (context.summary) *context.summary = installer.summary().snapshot();
    return installer.exitStatus();
}

}  // namespace chromaset
