// SPDX-License-Identifier: MIT
// One run of the installer: the session and the handlers the windows' buttons call.
#pragma once

#include <exception>

#include "core/session.h"
#include "core/startup/program_end.h"
#include "core/ui/ui_events.h"

namespace chromaset {

class Installer : public UiEvents {
  public:
    explicit Installer(Session& session) : session_(session) {}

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

  private:
    // Runs a step: the one place where an exception no step handles (a failed allocation, an
    // error of the standard library) becomes the failure exit, with the error shown.
    template <typename Step>
    StepEnd guarded(Step step);

    Session& session_;
};

}  // namespace chromaset
