// One run of the installer: the session and the handlers the windows' buttons call.
#pragma once

#include "core/session.h"
#include "core/ui/ui_events.h"

namespace chromaset {

class Installer : public UiEvents {
  public:
    explicit Installer(Session& session) : session_(session) {}

    // The main window's load: the start-up sequence. Returns only when the main window is to
    // wait for the user. Every handler ends the program by throwing ProgramEnded; an error no
    // step handles ends it the same way, with result "2" and the error shown.
    void load();

    void mainCancelClicked() override;
    void nextClicked() override;
    void progressCancelClicked() override;
    void confirmYesClicked() override;
    void confirmNoClicked() override;

    // 0 when the result value says the run completed, 2 when it says it failed.
    int exitStatus() const;

  private:
    // Runs a step; an exception it does not handle ends the run through the failure exit.
    template <typename Step>
    void guarded(Step step);

    Session& session_;
};

}  // namespace chromaset
