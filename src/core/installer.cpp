// SPDX-License-Identifier: MIT
#include "core/installer.h"

#include <exception>
#include <string>
#include <utility>

#include "core/install/install_dispatcher.h"
#include "core/install/progress.h"
#include "core/install/selection_request.h"
#include "core/startup/end_with_failure.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/tree/model_tree_steps.h"
#include "core/util/text/event_log.h"

namespace chromaset {

// Turns the load and the window events into steps over the values this object owns. startupRun()
// gathers them, and copyRun() and treeRun() derive their shares from it, so the steps of one run
// meet the same package and record. guarded() converts a std::exception from a step into the
// failure exit. The result text in record_ decides exitStatus(); a failure written at start only
// seeds that text, with no registry write here.
Installer::Installer(const Services& services, GivenValues given, const NumberFormat* numberFormat,
                     bool failureWrittenAtStart)
    : services_(services), given_(std::move(given)) {
    language_.numberFormat = numberFormat;
    if (failureWrittenAtStart) record_.resultWritten = std::string(layout::kResultFailed);
}

StartupRun Installer::startupRun() {
    // The initialisers are positional, so their order has to follow StartupRun.
    return {services_, given_, source_, destination_, package_, language_, modelTree_, record_};
}

CopyRun Installer::copyRun() {
    return copyRunOf(startupRun());
}

TreeRun Installer::treeRun() {
    return treeRunOf(startupRun());
}

// Catches std::exception and the types derived from it; anything else thrown passes through to the
// caller.
template <typename Step>
StepEnd Installer::guarded(Step step) {
    try {
        return step();
    } catch (const std::exception& error) {
        return endWithFailure(services_, record_, std::string("Unexpected error: ") + error.what());
    }
}

StepEnd Installer::load() {
    return guarded([&] { return runStartupSequence(startupRun()); });
}

StepEnd Installer::mainCancelClicked() {
    writeResultValue(services_.registry.currentUser, record_, layout::kResultFailed);
    logEvent("outcome", "cancelled on the main window");
    services_.ui.setMainWindowVisible(false);
    return StepEnd::RunEnded;
}

StepEnd Installer::nextClicked() {
    const StepEnd end = guarded([&] { return installOnNext(copyRun(), modelTree_.get()); });
    // An exception inside the step has already become the failure exit's value here, so Next is
    // enabled again just for BackToSelection, which the caller sees as Continue.
    if (end != StepEnd::BackToSelection) return end;
    // Nothing was copied: the user changes the selection and presses Next again.
    services_.ui.setNextEnabled(true);
    return StepEnd::Continue;
}

StepEnd Installer::progressCancelClicked() {
    return guarded([&] {
        progressCancel(services_.ui, language_.texts);
        return StepEnd::Continue;
    });
}

StepEnd Installer::confirmYesClicked() {
    return confirmYes(services_, record_);
}

StepEnd Installer::terminationRequested(const std::string& signalName) {
    return endOnTerminationSignal(services_, record_, signalName);
}

StepEnd Installer::confirmNoClicked() {
    return guarded([&] {
        confirmNo(services_.ui);
        return StepEnd::Continue;
    });
}

StepEnd Installer::treeToggleRequested(int32_t node) {
    return guarded([&] {
        toggleModelTreeNode(treeRun(), node);
        return StepEnd::Continue;
    });
}

StepEnd Installer::resetClicked() {
    return guarded([&] {
        resetModelTree(treeRun());
        return StepEnd::Continue;
    });
}

StepEnd Installer::selectionRequested(const std::string& text, std::vector<std::string>& problems) {
    return guarded([&] {
        // Without a tree the request is not even parsed, and problems keeps what the caller put
        // in.
        if (!modelTree_) return StepEnd::Continue;
        const SelectionRequest request = parseSelectionRequest(text);
        // Replaces the caller's list; what applying the request returns is appended after the
        // parse problems, and the log keeps that order.
        problems = request.problems;
        for (std::string& unmatched : applySelectionRequest(*modelTree_, request)) {
            problems.push_back(std::move(unmatched));
        }
        for (const std::string& problem : problems) logEvent("selection", problem);
        return StepEnd::Continue;
    });
}

void Installer::writeFailedResult() {
    writeResultValue(services_.registry.currentUser, record_, layout::kResultFailed);
}

int Installer::exitStatus() const {
    // An empty text, from a run that has written no result, gives 2 as well.
    return record_.resultWritten == layout::kResultSucceeded ? 0 : 2;
}

}  // namespace chromaset
