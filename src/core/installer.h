// SPDX-License-Identifier: MIT
// One run of the installer: the session and the handlers the windows' buttons call.
#pragma once

#include <exception>

#include "core/session.h"
#include "core/ui/ui_events.h"

namespace chromaset {

class Installer : public UiEvents {
  public:
    explicit Installer(Session& session) : session_(session) {}

    // The main window's load: the start-up sequence. Never returns: every path ends the
    // program by throwing ProgramEnded (in tree mode after the main window has waited for the
    // user and a handler has ended it). An error no step handles ends it the same way, with
    // result "2" and the error shown.
    [[noreturn]] void load();

    // The handlers of the windows' buttons. Those marked [[noreturn]] always end the program
    // (ProgramEnded); the others return and let the run go on, or end it through the failure
    // exit when an error no step handles comes out of them.
    [[noreturn]] void mainCancelClicked() override;
    // Installs and ends the program, but for a selection the destination has no room for:
    // after its message the user is back in the tree (only where the windows let them choose
    // again).
    void nextClicked() override;
    void progressCancelClicked() override;
    [[noreturn]] void confirmYesClicked() override;
    void confirmNoClicked() override;
    [[noreturn]] void terminationRequested(const std::string& signalName) override;
    void treeToggleRequested(int32_t node) override;
    void resetClicked() override;
    std::vector<std::string> selectionRequested(const std::string& text) override;

    // 0 when the result value says the run completed, 2 when it says it failed.
    int exitStatus() const;

  private:
    // Runs a step; an exception it does not handle ends the run through the failure exit.
    template <typename Step>
    void guarded(Step step);
    [[noreturn]] void failUnexpectedly(const std::exception& error);

    Session& session_;
};

}  // namespace chromaset
