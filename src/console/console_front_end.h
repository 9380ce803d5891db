// SPDX-License-Identifier: MIT
// The unattended front end: no windows. Messages go to standard error and are answered OK;
// progress is one updating line on a terminal and plain lines otherwise. A signal to end
// (Ctrl-C, SIGTERM, SIGHUP), which the process's one handler puts in `terminationSource`,
// counts as a confirmed cancel when the copy is about to begin or next lets pending events
// through. The folder picker takes the proposed folder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/ui/translated_texts.h"
#include "core/ui/ui_events.h"
#include "core/ui/user_interface.h"
#include "platform/signals/termination_signals.h"

namespace chromaset {

class ConsoleFrontEnd : public UserInterface {
  public:
    explicit ConsoleFrontEnd(TerminationSignalSource terminationSource = {});
    ~ConsoleFrontEnd() override;

    void setEvents(UiEvents* events) { events_ = events; }
    // The selection to make in the tree before Next is pressed (CHROMASET_SELECT); without
    // one, Next is pressed with the tree's initial selection.
    void setSelection(std::optional<std::string> text) { selection_ = std::move(text); }

    StepEnd showMessage(const std::string& text, const std::string& title) override;
    void showWarning(const std::string& text) override;
    // The message and, in parentheses, what it is about.
    StepEnd showMessageWithDetail(const std::string& text, const std::string& title,
                                  const std::string& detail) override;

    StepEnd copyAboutToBegin() override;
    void showProgressWindow() override;
    void setProgressLabel(const std::string& text) override;
    void setProgressPercent(const std::string& text) override;
    void closeProgressWindow() override;

    // Our own texts, the closing line among them, in the language of the start-up texts.
    void setLanguage(const std::string& language) override { texts_.setLanguage(language); }
    std::string translatedPattern(std::string_view pattern) const override {
        return texts_(pattern);
    }

    StepEnd processPendingEvents() override;
    // The run's one closing line, when it showed progress: completed, cancelled or failed.
    void finish(int exitStatus);
    // No one to choose in the tree: Next is pressed with the initial selection.
    void waitForUser() override;

    // Takes the proposed folder as chosen; a folder refused as invalid ends the run as a
    // cancel would.
    FolderPicker* folderPicker() override { return &picker_; }

  private:
    void printProgress();
    // Ends the run as a confirmed cancel when a signal to end has come (RunEnded).
    StepEnd actOnTerminationSignal();
    // Ends a progress line left open on the terminal, before other text.
    void endLine();

    UiEvents* events_ = nullptr;
    TerminationSignalSource termination_;
    std::optional<std::string> selection_;
    bool terminal_ = false;
    bool progressShown_ = false;
    bool everShown_ = false;  // a progress window was shown in this run
    bool lineOpen_ = false;   // a progress line without its line end is on the terminal
    bool cancelled_ = false;  // an interrupt ended the run
    std::size_t columns_ = 80;
    std::string label_;
    std::string percent_;
    std::string lastPrinted_;
    ProposalFolderPicker picker_;
    TranslatedTexts texts_;
};

}  // namespace chromaset
