// A front end that records what the core asks of it, for tests of the core.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ui/user_interface.h"

namespace chromaset::test {

// Stands in for the windows: it keeps the latest state of each text and flag and a history of
// messages, percentages and window operations. Tests read these public fields after the core has
// run. The two callbacks let a test act in the middle of a run, at the moment a message is shown
// or events are processed, and do nothing when left empty.
class FakeUi : public UserInterface {
  public:
    struct Message {
        std::string text;
        std::string title;
    };

    std::vector<Message> messages;
    std::vector<std::string> calls;  // the window operations, in order
    // Indexed by the number of a MainText value, so those values must stay below 8.
    std::string mainTexts[8];
    bool mainVisible = true;
    bool nextEnabled = true;
    // The starting label, which closing the progress window puts back.
    std::string progressLabel = "file path ";
    std::vector<std::string> percents;
    double progressMaximum = 0;
    double progressValue = 0;
    int pendingEventCalls = 0;
    // Runs inside processPendingEvents, as a click would.
    std::function<void(int call)> onPendingEvents;
    // Runs when a message is shown, before it is answered.
    std::function<void(const Message&)> onMessage;

    void showMessage(const std::string& text, const std::string& title) override {
        messages.push_back({text, title});
        // The message is stored before the callback runs, so the callback can already find it in
        // the list. Its argument refers into that vector and is valid only until another message
        // is added.
        if (onMessage) onMessage(messages.back());
    }
    void setMainText(MainText which, const std::string& text) override {
        mainTexts[static_cast<int>(which)] = text;
    }
    const std::string& mainText(MainText which) const { return mainTexts[static_cast<int>(which)]; }
    void setMainWindowVisible(bool visible) override {
        mainVisible = visible;
        calls.push_back(visible ? "main shown" : "main hidden");
    }
    void setNextEnabled(bool enabled) override { nextEnabled = enabled; }
    int32_t setWindowTopmost(WindowId window, int16_t mode) override {
        // Indexed by the window's number, so the order must follow WindowId.
        static const char* names[] = {"main", "progress", "confirmation"};
        calls.push_back(std::string("topmost ") + names[static_cast<int>(window)] + " " +
                        std::to_string(mode));
        return 1;
    }
    void showProgressWindow() override { calls.push_back("progress shown"); }
    void setProgressLabel(const std::string& text) override { progressLabel = text; }
    void setProgressPercent(const std::string& text) override { percents.push_back(text); }
    void setProgressRange(double maximum) override { progressMaximum = maximum; }
    void setProgressValue(double value) override { progressValue = value; }
    void closeProgressWindow() override {
        calls.push_back("progress closed");
        progressLabel = "file path ";
    }
    void showConfirmation(const ConfirmationTexts& texts) override {
        calls.push_back("confirmation shown: " + texts.question);
    }
    void closeConfirmation() override { calls.push_back("confirmation closed"); }
    void processPendingEvents() override {
        // Counted before the callback, which therefore gets 1 on the first call.
        ++pendingEventCalls;
        if (onPendingEvents) onPendingEvents(pendingEventCalls);
    }
};

}  // namespace chromaset::test
