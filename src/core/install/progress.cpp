// SPDX-License-Identifier: MIT
#include "core/install/progress.h"

#include <cmath>

#include "core/startup/end_with_failure.h"
#include "core/startup/registry_layout.h"
#include "core/util/text/event_log.h"
#include "core/util/text/numeric_value.h"

namespace chromaset {

// Drives the progress window and the ways a copy can be cancelled. Opening sets up a ProgressBar
// record that advancing then moves and turns into a percentage, and its `open` flag tells the
// cancel paths whether there is a window to close. The confirmation's Yes and a termination signal
// meet in endCancelled, which records the failed result before it takes the windows down and
// answers RunEnded.
StepEnd openProgressWindow(UserInterface& ui, ProgressBar& bar, int32_t total) {
    ui.setWindowTopmost(WindowId::Main, kTopOfBand);
    // Asked before the progress window shows: an end returned here leaves `bar` untouched, so
    // `open` does not claim a window that was not shown.
    if (const StepEnd end = ui.copyAboutToBegin(); !goesOn(end)) return end;
    ui.showProgressWindow();
    ui.setWindowTopmost(WindowId::Progress, kTopOfBand);
    ui.setNextEnabled(false);
    // The bar holds single-precision numbers, as the control it stands for does.
    bar.maximum = static_cast<float>(total);
    bar.value = 0;
    bar.open = true;
    ui.setProgressRange(bar.maximum);
    ui.setProgressValue(bar.value);
    return StepEnd::Continue;
}

void advanceProgress(UserInterface& ui, ProgressBar& bar, int32_t files, const std::string* label) {
    const float next = static_cast<float>(bar.value) + static_cast<float>(files);
    // With a maximum of 200, going from 150 by 100 gives 250, so the bar stops at 199 and shows
    // 19900 / 200 = 99%; landing exactly on 200 shows 100%.
    bar.value = next > bar.maximum ? static_cast<float>(bar.maximum - 1) : next;
    ui.setProgressValue(bar.value);
    if (label) ui.setProgressLabel(*label);
    const double scaled = roundHalfEven(bar.value * 100.0);
    const double total = bar.maximum;
    // A total of 0 gives 0% in place of a division by zero.
    const long long percent =
        total > 0 ? static_cast<long long>(scaled) / static_cast<long long>(total) : 0;
    ui.setProgressPercent(std::to_string(percent) + "%");
}

void closeProgressWindow(UserInterface& ui, ProgressBar& bar) {
    ui.closeProgressWindow();
    bar.open = false;
}

void progressCancel(UserInterface& ui, const StartupTexts& texts) {
    ui.setWindowTopmost(WindowId::Progress, kTopOfBand);
    ui.showConfirmation({texts.cancelQuestionText, texts.yesButtonText, texts.noButtonText});
    ui.setWindowTopmost(WindowId::Confirmation, kTopmostBand);
}

void confirmNo(UserInterface& ui) {
    ui.closeConfirmation();
    ui.setWindowTopmost(WindowId::Progress, kTopmostBand);
    ui.showProgressWindow();
}

namespace {

StepEnd endCancelled(const Services& services, RunRecord& record, const std::string& what) {
    // A cancelled installation is not a successful one: the host must not read "1".
    writeResultValue(services.registry.currentUser, record, layout::kResultFailed);
    logEvent("outcome", what);
    UserInterface& ui = services.ui;
    ui.closeConfirmation();
    if (record.progress.open) closeProgressWindow(ui, record.progress);
    ui.setMainWindowVisible(false);
    return StepEnd::RunEnded;
}

}  // namespace

StepEnd confirmYes(const Services& services, RunRecord& record) {
    return endCancelled(services, record, "cancelled by the user during copying");
}

StepEnd endOnTerminationSignal(const Services& services, RunRecord& record,
                               const std::string& signalName) {
    std::string what = "cancelled by " + signalName;
    // `open` has to be read here, because endCancelled closes the window and clears it.
    if (record.progress.open) {
        what += " during copying";
    } else if (record.filesCopied == 0) {
        what += " before any copy";
    } else {
        what +=
            " between copies (" + std::to_string(record.filesCopied) + " files copied before it)";
    }
    return endCancelled(services, record, what);
}

}  // namespace chromaset
