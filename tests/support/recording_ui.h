// SPDX-License-Identifier: MIT
// A front end that records what the core asks of it, for tests of the core's steps: every
// window operation in order, the messages, the progress texts. Scripts stand in for a person:
// one runs inside processPendingEvents, as a click between two files would, others when a
// message or the progress window comes up. A script that ends the run hands the handler's
// value to actOn(); from then on, as in a windowed front end, every nested call answers
// RunEnded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ui/user_interface.h"

namespace chromaset::test {

class RecordingUi : public UserInterface {
  public:
    struct Message {
        std::string text;
        std::string title;
    };

    std::vector<Message> messages;
    std::vector<std::string> warnings;
    // The window operations, in order: "main shown", "main hidden", "next enabled",
    // "next disabled", "topmost <window> <mode>", "progress shown", "progress closed",
    // "confirmation shown: <question>", "confirmation closed".
    std::vector<std::string> calls;
    std::string mainTexts[8];
    bool mainVisible = true;
    bool nextEnabled = true;
    std::string progressLabel = "file path ";  // what the label shows now
    std::vector<std::string> labels;           // every text the label showed, in order
    std::vector<std::string> percents;
    double progressMaximum = 0;
    double progressValue = 0;
    int pendingEventCalls = 0;
    // Runs inside processPendingEvents with the number of the call (1 after the first file).
    std::function<void(int call)> onPendingEvents;
    int waitingEventCalls = 0;
    // Runs inside processEventsWhileWaiting with the number of the call.
    std::function<void(int call)> onWaitingEvents;
    // Runs when a message is shown, before it is answered.
    std::function<void(const Message&)> onMessage;
    // Runs when the progress window comes up, after the count and the free-space check and
    // before the first file is copied.
    std::function<void()> onProgressShown;
    // A handler a script ran has ended the run.
    bool ended = false;

    // What a script's handler returned: RunEnded ends the run.
    void actOn(StepEnd end) {
        if (end == StepEnd::RunEnded) ended = true;
    }
    StepEnd endState() const { return ended ? StepEnd::RunEnded : StepEnd::Continue; }

    void showWarning(const std::string& text) override { warnings.push_back(text); }
    StepEnd showMessage(const std::string& text, const std::string& title) override {
        const bool endedBefore = ended;
        messages.push_back({text, title});
        if (onMessage) onMessage(messages.back());
        return ended && !endedBefore ? StepEnd::RunEnded : StepEnd::Continue;
    }
    void setMainText(MainText which, const std::string& text) override {
        mainTexts[static_cast<int>(which)] = text;
    }
    const std::string& mainText(MainText which) const { return mainTexts[static_cast<int>(which)]; }
    void setMainWindowVisible(bool visible) override {
        mainVisible = visible;
        calls.push_back(visible ? "main shown" : "main hidden");
    }
    void setNextEnabled(bool enabled) override {
        nextEnabled = enabled;
        calls.push_back(enabled ? "next enabled" : "next disabled");
    }
    int32_t setWindowTopmost(WindowId window, int16_t mode) override {
        static const char* names[] = {"main", "progress", "confirmation"};
        calls.push_back(std::string("topmost ") + names[static_cast<int>(window)] + " " +
                        std::to_string(mode));
        return 1;
    }
    void showProgressWindow() override {
        calls.push_back("progress shown");
        if (onProgressShown) onProgressShown();
    }
    void setProgressLabel(const std::string& text) override {
        progressLabel = text;
        labels.push_back(text);
    }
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
    // The waits for a copy thread are counted apart, so that the calls between two files
    // stay the same whatever the copy's timing.
    StepEnd processEventsWhileWaiting() override {
        ++waitingEventCalls;
        if (onWaitingEvents) onWaitingEvents(waitingEventCalls);
        return endState();
    }
    StepEnd processPendingEvents() override {
        ++pendingEventCalls;
        if (onPendingEvents) onPendingEvents(pendingEventCalls);
        return endState();
    }

    bool called(const std::string& call) const {
        for (const std::string& c : calls) {
            if (c == call) return true;
        }
        return false;
    }
    // The messages' texts alone, in order.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const Message& message : messages) texts.push_back(message.text);
        return texts;
    }
};

}  // namespace chromaset::test
