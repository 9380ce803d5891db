// SPDX-License-Identifier: MIT
#include "core/installer.h"

#include <exception>
#include <string>

#include "core/install/install_dispatcher.h"
#include "core/install/progress.h"
#include "core/install/selection_request.h"
#include "core/startup/end_with_failure.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/tree/model_tree_steps.h"
#include "core/util/text/event_log.h"

namespace chromaset {

// Runs one step and turns an exception derived from std::exception into the failure end of the
// run, so that it does not reach the caller of the handler. Anything else thrown passes through.
// The step's own StepEnd is returned unchanged.
template <typename Step>
StepEnd Installer::guarded(Step step) {
    try {
        return step();
    } catch (const std::exception& error) {
        return endWithFailure(session_.services(), session_.record,
                              std::string("Unexpected error: ") + error.what());
    }
}

StepEnd Installer::load() {
    return guarded([&] { return runStartupSequence(session_); });
}

// Ends the run without a question: the failed result is written first, then the cancel is logged
// and the window hidden.
StepEnd Installer::mainCancelClicked() {
    writeResultValue(session_.services().registry.currentUser, session_.record,
                     layout::kResultFailed);
    logEvent("outcome", "cancelled on the main window");
    session_.services().ui.setMainWindowVisible(false);
    return StepEnd::RunEnded;
}

StepEnd Installer::nextClicked() {
    const StepEnd end =
        guarded([&] { return installOnNext(copyRunOf(session_), session_.modelTree.get()); });
    // Every end but BackToSelection goes to the caller as it is, a failure reported by guarded
    // included. BackToSelection is handled here and becomes Continue, so the caller just keeps the
    // run going.
    if (end != StepEnd::BackToSelection) return end;
    // Nothing was copied: the user changes the selection and presses Next again.
    session_.services().ui.setNextEnabled(true);
    return StepEnd::Continue;
}

// Does not end the run by itself: it returns Continue unless the step throws. The answer arrives
// separately, through confirmYesClicked or confirmNoClicked.
StepEnd Installer::progressCancelClicked() {
    return guarded([&] {
        progressCancel(session_.services().ui, session_.language.texts);
        return StepEnd::Continue;
    });
}

StepEnd Installer::confirmYesClicked() {
    return confirmYes(session_.services(), session_.record);
}

StepEnd Installer::terminationRequested(const std::string& signalName) {
    return endOnTerminationSignal(session_.services(), session_.record, signalName);
}

StepEnd Installer::confirmNoClicked() {
    return guarded([&] {
        confirmNo(session_.services().ui);
        return StepEnd::Continue;
    });
}

StepEnd Installer::treeToggleRequested(int32_t node) {
    return guarded([&] {
        toggleModelTreeNode(treeRunOf(session_), node);
        return StepEnd::Continue;
    });
}

StepEnd Installer::resetClicked() {
    return guarded([&] {
        resetModelTree(treeRunOf(session_));
        return StepEnd::Continue;
    });
}

// Without a model tree the request is dropped and `problems` keeps what the caller had in it;
// otherwise its old content is replaced.
StepEnd Installer::selectionRequested(const std::string& text, std::vector<std::string>& problems) {
    return guarded([&] {
        if (!session_.modelTree) return StepEnd::Continue;
        const SelectionRequest request = parseSelectionRequest(text);
        problems = request.problems;
        // The parser's problems come first, then the entries the tree could not match; both are in
        // the list before it is logged, so the log shows the same order the caller gets.
        for (std::string& unmatched : applySelectionRequest(*session_.modelTree, request)) {
            problems.push_back(std::move(unmatched));
        }
        for (const std::string& problem : problems) logEvent("selection", problem);
        return StepEnd::Continue;
    });
}

// Judged by the result value held in the record, not by how the last step ended: 0 for the success
// value, 2 for any other.
int Installer::exitStatus() const {
    return session_.record.resultWritten == layout::kResultSucceeded ? 0 : 2;
}

}  // namespace chromaset
