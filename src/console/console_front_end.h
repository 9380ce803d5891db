// The unattended front end: no windows. Messages go to standard error and are answered OK;
// progress is one updating line on a terminal and plain lines otherwise. An interrupt
// (Ctrl-C, SIGTERM, SIGHUP) during copying counts as a confirmed cancel. The folder picker
// takes the proposed folder.
#pragma once

#include <optional>
#include <string>

#include "core/ui/ui_events.h"
#include "core/ui/user_interface.h"

namespace chromaset {

class ConsoleFrontEnd : public UserInterface {
  public:
    ConsoleFrontEnd();
    ~ConsoleFrontEnd() override;

    void setEvents(UiEvents* events) { events_ = events; }
    // The selection to make in the tree before Next is pressed (CHROMASET_SELECT); without
    // one, Next is pressed with the tree's initial selection.
    void setSelection(std::optional<std::string> text) { selection_ = std::move(text); }

    void showMessage(const std::string& text, const std::string& title) override;

    void showProgressWindow() override;
    void setProgressLabel(const std::string& text) override;
    void setProgressPercent(const std::string& text) override;
    void closeProgressWindow() override;

    void processPendingEvents() override;
    // No one to choose in the tree: Next is pressed with the initial selection.
    void waitForUser() override;

    // Takes the proposed folder as chosen; a folder refused as invalid ends the run as a
    // cancel would.
    FolderPicker* folderPicker() override { return &picker_; }

  private:
    void printProgress();

    UiEvents* events_ = nullptr;
    std::optional<std::string> selection_;
    bool terminal_ = false;
    bool progressShown_ = false;
    std::string label_;
    std::string percent_;
    std::string lastPrinted_;
    ProposalFolderPicker picker_;
};

}  // namespace chromaset
