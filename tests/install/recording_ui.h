// A front end that records what the copy shows, and clicks the progress window's buttons
// from inside processPendingEvents as a user would between two files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ui/user_interface.h"

namespace chromaset::test {

class RecordingUi : public UserInterface {
  public:
    std::vector<std::string> messages;
    std::vector<std::string> calls;
    std::vector<std::string> labels;  // every text the progress label showed, in order
    std::vector<std::string> percents;
    double progressMaximum = 0;
    double progressValue = 0;
    int pendingEventCalls = 0;
    // Runs inside processPendingEvents with the number of the call (1 after the first file).
    std::function<void(int call)> onPendingEvents;
    // Runs when the progress window comes up, after the count and the free-space check and
    // before the first file is copied.
    std::function<void()> onProgressShown;

    void showMessage(const std::string& text, const std::string&) override {
        messages.push_back(text);
    }
    void setMainText(MainText, const std::string&) override {}
    void setMainWindowVisible(bool visible) override {
        calls.push_back(visible ? "main shown" : "main hidden");
    }
    void setNextEnabled(bool enabled) override {
        calls.push_back(enabled ? "next enabled" : "next disabled");
    }
    int32_t setWindowTopmost(WindowId, int16_t) override { return 1; }
    void showProgressWindow() override {
        calls.push_back("progress shown");
        if (onProgressShown) onProgressShown();
    }
    void setProgressLabel(const std::string& text) override { labels.push_back(text); }
    void setProgressPercent(const std::string& text) override { percents.push_back(text); }
    void setProgressRange(double maximum) override { progressMaximum = maximum; }
    void setProgressValue(double value) override { progressValue = value; }
    void closeProgressWindow() override { calls.push_back("progress closed"); }
    void showConfirmation(const ConfirmationTexts&) override {
        calls.push_back("confirmation shown");
    }
    void closeConfirmation() override { calls.push_back("confirmation closed"); }
    void processPendingEvents() override {
        ++pendingEventCalls;
        if (onPendingEvents) onPendingEvents(pendingEventCalls);
    }
    bool called(const std::string& call) const {
        for (const std::string& c : calls) {
            if (c == call) return true;
        }
        return false;
    }
};

}  // namespace chromaset::test
