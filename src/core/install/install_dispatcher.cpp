// SPDX-License-Identifier: MIT
#include "core/install/install_dispatcher.h"

#include "core/install/colour_space_copy.h"
#include "core/install/copy_by_lists.h"
#include "core/install/copy_messages.h"
#include "core/install/list_inspection.h"
#include "core/install/tree_install.h"
#include "core/startup/end_with_failure.h"
#include "core/startup/registry_layout.h"
#include "core/util/text/event_log.h"

namespace chromaset {

StepEnd installOnNext(const CopyRun& run, const ModelTree* shown) {
    // The lists are read again: they decide now, whatever start-up saw.
    const ListState state = ifIccTrcListHavingAll(run.services.registry.currentUser, run.package);
    StepEnd copied = StepEnd::Continue;
    if (state == ListState::AllInBoth) {
        if (recordsSelection(run.source.launchMode)) {
            iccSetRegOnSelect(run.services.registry.currentUser, run.package, shown);
        } else {
            copied = iccCopyOnSelect(run, shown);
        }
    } else if (state == ListState::AllInOne) {
        return endWithFailure(run.services, run.record, "Config File setting error");
    } else if (run.source.launchMode == LaunchMode::InstallFromHostSource) {
        copied = iccCopyOnRegList(run);
    }
    if (!goesOn(copied)) return copied;
    copyRgbCmykGray(run);
    run.services.ui.setWindowTopmost(WindowId::Main, kTopmostBand);
    run.services.ui.setMainWindowVisible(false);
    // What was copied outside a staged commit (the XML descriptions, at start-up) reaches the
    // disk before the result value says it is installed: a power cut after "1" loses nothing.
    if (const std::error_code error =
            run.services.fileSystem.syncFileSystemOf(run.destination.root)) {
        return endWithFailure(run.services, run.record,
                              commitFailureMessage(StagingResult{error, run.destination.root}));
    }
    // The one place a run ends successfully: only here does the result value become "1". A
    // success the host cannot read is a failure.
    if (const std::error_code error = writeResultValue(run.services.registry.currentUser,
                                                       run.record, layout::kResultSucceeded)) {
        return endWithFailure(run.services, run.record, resultWriteFailureMessage(error, true));
    }
    logEvent("outcome", "installation complete, result " + run.record.resultWritten);
    return StepEnd::RunEnded;
}

}  // namespace chromaset
