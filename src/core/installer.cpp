// SPDX-License-Identifier: MIT
#include "core/installer.h"

#include <exception>
#include <string>

#include "core/install/back_to_selection.h"
#include "core/install/install_dispatcher.h"
#include "core/install/progress.h"
#include "core/install/selection_request.h"
#include "core/startup/end_with_failure.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/tree/model_tree_steps.h"
#include "core/util/text/event_log.h"

namespace chromaset {

template <typename Step>
void Installer::guarded(Step step) {
    try {
        step();
    } catch (const ProgramEnded&) {
        throw;
    } catch (const std::exception& error) {
        failUnexpectedly(error);
    }
}

void Installer::failUnexpectedly(const std::exception& error) {
    // An error no step handles ends the run as a failure, with the error shown.
    endWithFailure(session_, std::string("Unexpected error: ") + error.what());
}

void Installer::load() {
    try {
        runStartupSequence(session_);
    } catch (const ProgramEnded&) {
        throw;
    } catch (const std::exception& error) {
        failUnexpectedly(error);
    }
}

void Installer::mainCancelClicked() {
    writeResultValue(session_, layout::kResultFailed);
    logEvent("outcome", "cancelled on the main window");
    session_.ui.setMainWindowVisible(false);
    endProgram();
}

void Installer::nextClicked() {
    try {
        installOnNext(session_);
    } catch (const BackToSelection&) {
        // Nothing was copied: the user changes the selection and presses Next again.
        session_.ui.setNextEnabled(true);
    } catch (const ProgramEnded&) {
        throw;
    } catch (const std::exception& error) {
        failUnexpectedly(error);
    }
}

void Installer::progressCancelClicked() {
    guarded([&] { progressCancel(session_); });
}

void Installer::confirmYesClicked() {
    confirmYes(session_);
}

void Installer::terminationRequested(const std::string& signalName) {
    endOnTerminationSignal(session_, signalName);
}

void Installer::confirmNoClicked() {
    guarded([&] { confirmNo(session_); });
}

void Installer::treeToggleRequested(int32_t node) {
    guarded([&] { toggleModelTreeNode(session_, node); });
}

void Installer::resetClicked() {
    guarded([&] { resetModelTree(session_); });
}

std::vector<std::string> Installer::selectionRequested(const std::string& text) {
    std::vector<std::string> problems;
    guarded([&] {
        if (!session_.modelTree) return;
        const SelectionRequest request = parseSelectionRequest(text);
        problems = request.problems;
        for (std::string& unmatched : applySelectionRequest(*session_.modelTree, request)) {
            problems.push_back(std::move(unmatched));
        }
        for (const std::string& problem : problems) logEvent("selection", problem);
    });
    return problems;
}

int Installer::exitStatus() const {
    return session_.resultWritten == layout::kResultSucceeded ? 0 : 2;
}

}  // namespace chromaset
