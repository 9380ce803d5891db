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

StepEnd installOnNext(Session& session) {
    // The lists are read again: they decide now, whatever start-up saw.
    const ListState state = ifIccTrcListHavingAll(session.registry.currentUser, session.package);
    StepEnd copied = StepEnd::Continue;
    if (state == ListState::AllInBoth) {
        if (recordsSelection(session.source.launchMode)) {
            iccSetRegOnSelect(session);
        } else {
            copied = iccCopyOnSelect(session);
        }
    } else if (state == ListState::AllInOne) {
        return endWithFailure(session.services(), session.record, "Config File setting error");
    } else if (session.source.launchMode == LaunchMode::InstallFromHostSource) {
        copied = iccCopyOnRegList(copyRunOf(session));
    }
    if (!goesOn(copied)) return copied;
    copyRgbCmykGray(copyRunOf(session));
    session.ui.setWindowTopmost(WindowId::Main, kTopmostBand);
    session.ui.setMainWindowVisible(false);
    // What was copied outside a staged commit (the XML descriptions, at start-up) reaches the
    // disk before the result value says it is installed: a power cut after "1" loses nothing.
    if (const std::error_code error =
            session.fileSystem.syncFileSystemOf(session.destination.root)) {
        return endWithFailure(session.services(), session.record,
                              commitFailureMessage(StagingResult{error, session.destination.root}));
    }
    // The one place a run ends successfully: only here does the result value become "1". A
    // success the host cannot read is a failure.
    if (const std::error_code error = writeResultValue(session.registry.currentUser, session.record,
                                                       layout::kResultSucceeded)) {
        return endWithFailure(session.services(), session.record,
                              resultWriteFailureMessage(error, true));
    }
    logEvent("outcome", "installation complete, result " + session.record.resultWritten);
    return StepEnd::RunEnded;
}

}  // namespace chromaset
