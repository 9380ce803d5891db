// SPDX-License-Identifier: MIT
// One run of the installer: the values it makes and the handlers the windows' buttons call.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "core/install/copy_run.h"
#include "core/run_values.h"
#include "core/services.h"
#include "core/startup/program_end.h"
#include "core/startup/startup_sequence.h"
#include "core/tree/model_tree.h"
#include "core/tree/model_tree_steps.h"
#include "core/ui/ui_events.h"

namespace chromaset {

// Owns the groups the run makes: the start-up sequence makes them, the handlers go on with
// them. Each step is handed only its share.
class Installer : public UiEvents {
  public:
    // `given` and, from before the first step, the user's number format for the size label
    // (English separators when none is given) and whether the program has written "2" as the
    // result value already.
    Installer(const Services& services, GivenValues given,
              const NumberFormat* numberFormat = nullptr, bool failureWrittenAtStart = false);

    // The main window's load: the start-up sequence. Every path ends the run, so it returns
    // RunEnded (in tree mode after the main window has waited for the user and a handler has
    // ended the run). An error no step handles ends it the same way, with result "2" and the
    // error shown.
    StepEnd load();

    // The handlers of the windows' buttons. The main window's Cancel, the confirmation's Yes
    // and a signal to end always end the run; the others return Continue and let the run go
    // on, or end it through the failure exit when an error no step handles comes out of them.
    StepEnd mainCancelClicked() override;
    // Installs and ends the run, but for a selection the destination has no room for: after
    // its message the user is back in the tree (only where the windows let them choose
    // again), and the run goes on.
    StepEnd nextClicked() override;
    StepEnd progressCancelClicked() override;
    StepEnd confirmYesClicked() override;
    StepEnd confirmNoClicked() override;
    StepEnd terminationRequested(const std::string& signalName) override;
    StepEnd treeToggleRequested(int32_t node) override;
    StepEnd resetClicked() override;
    StepEnd selectionRequested(const std::string& text,
                               std::vector<std::string>& problems) override;

    // 0 when the result value says the run completed, 2 when it says it failed.
    int exitStatus() const;

    // Writes "2" as the result value: for a run whose failure exit failed too.
    void writeFailedResult();

    // What the run did (or would do), which the program's observers add to as well (the dry
    // run's registry writes, the activity log, a dry run's free space).
    RunSummary& summary() { return record_.summary; }
    // The last text written as the result value; empty when none was.
    const std::string& resultWritten() const { return record_.resultWritten; }
    // The application's folder the run installs into, once it is known (ending in a
    // separator); empty before.
    const std::string& destinationRoot() const { return destination_.root; }
    // The model tree, once a step has made it; nullptr before.
    const ModelTree* modelTree() const { return modelTree_.get(); }

  private:
    friend struct InstallerParts;  // the tests' way to take a run up after its start

    // The step families' shares of the run's groups.
    StartupRun startupRun();
    CopyRun copyRun();
    TreeRun treeRun();

    // Runs a step: the one place where an exception no step handles (a failed allocation, an
    // error of the standard library) becomes the failure exit, with the error shown.
    template <typename Step>
    StepEnd guarded(Step step);

    const Services services_;
    const GivenValues given_;
    SourceFolders source_;
    DestinationFolders destination_;
    Package package_;
    LanguageAndTexts language_;
    std::unique_ptr<ModelTree> modelTree_;  // made by the first step that needs it
    RunRecord record_;
};

}  // namespace chromaset
