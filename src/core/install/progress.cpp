// SPDX-License-Identifier: MIT
#include "core/install/progress.h"

#include <cmath>

#include "core/startup/end_with_failure.h"
#include "core/startup/registry_layout.h"
#include "core/util/text/event_log.h"
#include "core/util/text/numeric_value.h"

namespace chromaset {

StepEnd openProgressWindow(Session& session, int32_t total) {
    UserInterface& ui = session.ui;
    ui.setWindowTopmost(WindowId::Main, kTopOfBand);
    if (const StepEnd end = ui.copyAboutToBegin(); !goesOn(end)) return end;
    ui.showProgressWindow();
    ui.setWindowTopmost(WindowId::Progress, kTopOfBand);
    ui.setNextEnabled(false);
    // The bar holds single-precision numbers, as the control it stands for does.
    session.record.progress.maximum = static_cast<float>(total);
    session.record.progress.value = 0;
    session.record.progress.open = true;
    ui.setProgressRange(session.record.progress.maximum);
    ui.setProgressValue(session.record.progress.value);
    return StepEnd::Continue;
}

void advanceProgress(Session& session, int32_t files, const std::string* label) {
    UserInterface& ui = session.ui;
    const float next =
        static_cast<float>(session.record.progress.value) + static_cast<float>(files);
    session.record.progress.value = next > session.record.progress.maximum
                                        ? static_cast<float>(session.record.progress.maximum - 1)
                                        : next;
    ui.setProgressValue(session.record.progress.value);
    if (label) ui.setProgressLabel(*label);
    const double scaled = roundHalfEven(session.record.progress.value * 100.0);
    const double total = session.record.progress.maximum;
    const long long percent =
        total > 0 ? static_cast<long long>(scaled) / static_cast<long long>(total) : 0;
    ui.setProgressPercent(std::to_string(percent) + "%");
}

void closeProgressWindow(Session& session) {
    session.ui.closeProgressWindow();
    session.record.progress.open = false;
}

void progressCancel(Session& session) {
    UserInterface& ui = session.ui;
    ui.setWindowTopmost(WindowId::Progress, kTopOfBand);
    ui.showConfirmation({session.language.texts.cancelQuestionText,
                         session.language.texts.yesButtonText,
                         session.language.texts.noButtonText});
    ui.setWindowTopmost(WindowId::Confirmation, kTopmostBand);
}

void confirmNo(Session& session) {
    UserInterface& ui = session.ui;
    ui.closeConfirmation();
    ui.setWindowTopmost(WindowId::Progress, kTopmostBand);
    ui.showProgressWindow();
}

namespace {

StepEnd endCancelled(Session& session, const std::string& what) {
    // A cancelled installation is not a successful one: the host must not read "1".
    writeResultValue(session, layout::kResultFailed);
    logEvent("outcome", what);
    UserInterface& ui = session.ui;
    ui.closeConfirmation();
    if (session.record.progress.open) closeProgressWindow(session);
    ui.setMainWindowVisible(false);
    return StepEnd::RunEnded;
}

}  // namespace

StepEnd confirmYes(Session& session) {
    return endCancelled(session, "cancelled by the user during copying");
}

StepEnd endOnTerminationSignal(Session& session, const std::string& signalName) {
    std::string what = "cancelled by " + signalName;
    if (session.record.progress.open) {
        what += " during copying";
    } else if (session.record.filesCopied == 0) {
        what += " before any copy";
    } else {
        what += " between copies (" + std::to_string(session.record.filesCopied) +
                " files copied before it)";
    }
    return endCancelled(session, what);
}

}  // namespace chromaset
