// SPDX-License-Identifier: MIT
// The real Qt front end, with a script that runs each time the core lets pending events be
// handled: the place where a person's clicks land during a copy.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/confirmation_window.h"
#include "ui/progress_window.h"
#include "ui/qt_front_end.h"

namespace chromaset::test {

class ScriptedFrontEnd : public UserInterface {
  public:
    explicit ScriptedFrontEnd(QtFrontEnd& real) : real_(real) {}

    // Called with the number of the call (1 = after the first file), before Qt runs.
    std::function<void(int)> script;
    // The percentage label as it reads after each step.
    std::vector<std::string> percents;
    int calls = 0;

    StepEnd showMessage(const std::string& text, const std::string& title) override {
        return real_.showMessage(text, title);
    }
    void setMainText(MainText which, const std::string& text) override {
        real_.setMainText(which, text);
    }
    void setMainWindowVisible(bool visible) override { real_.setMainWindowVisible(visible); }
    void setNextEnabled(bool enabled) override { real_.setNextEnabled(enabled); }
    int32_t setWindowTopmost(WindowId window, int16_t mode) override {
        return real_.setWindowTopmost(window, mode);
    }
    void showProgressWindow() override { real_.showProgressWindow(); }
    void setProgressLabel(const std::string& text) override { real_.setProgressLabel(text); }
    void setProgressPercent(const std::string& text) override {
        real_.setProgressPercent(text);
        percents.push_back(real_.progressWindow()->percentLabel()->text().toStdString());
    }
    void setProgressRange(double maximum) override { real_.setProgressRange(maximum); }
    void setProgressValue(double value) override { real_.setProgressValue(value); }
    void closeProgressWindow() override { real_.closeProgressWindow(); }
    void showConfirmation(const ConfirmationTexts& texts) override {
        real_.showConfirmation(texts);
    }
    void closeConfirmation() override { real_.closeConfirmation(); }
    StepEnd processPendingEvents() override {
        ++calls;
        if (script) script(calls);
        return real_.processPendingEvents();
    }
    // A wait on the disk (the sweep, the free-space query) serves the windows too, but is no
    // step of the copy: the script counts the copy's own calls only, so a slow disk or a busy
    // machine does not move a click to another file.
    StepEnd processEventsWhileWaiting() override { return real_.processPendingEvents(); }

  private:
    QtFrontEnd& real_;
};

}  // namespace chromaset::test
