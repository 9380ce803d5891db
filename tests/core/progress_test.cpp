// SPDX-License-Identifier: MIT
#include "core/install/progress.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/startup/program_end.h"
#include "core/util/text/event_log.h"
#include "support/core_fixture.h"

namespace chromaset::test {
namespace {

// Follows the progress window from its opening through the steps of the bar to a cancel or a
// signal that ends the run. openProgressWindow takes the total and has to come before
// advanceProgress, which works on the same progress record. A cancel only asks the question;
// confirmNo returns to the copying, while confirmYes and a termination signal end the run, store
// "2" and mark the window closed. The tests compare what the recording front end was told with
// that record and the stored result.
class ProgressTest : public CoreFixture {};

struct PercentCase {
    int total;
    std::vector<std::string> expected;
};

class PercentSequenceTest : public ProgressTest,
                            public ::testing::WithParamInterface<PercentCase> {};

TEST_P(PercentSequenceTest, ShowsThePercentageAfterEachFile) {
    const PercentCase& c = GetParam();
    EXPECT_EQ(openProgressWindow(runState->services.ui, runState->record.progress, c.total),
              StepEnd::Continue);
    for (int i = 0; i < c.total; ++i)
        advanceProgress(runState->services.ui, runState->record.progress, 1);
    // The percentage is cut, not rounded: 2 of 3 is 66.7 and shows "66%", 6 of 7 is 85.7 and shows
    // "85%".
    EXPECT_EQ(ui.percents, c.expected);
    EXPECT_EQ(ui.progressValue, c.total);
}

INSTANTIATE_TEST_SUITE_P(
    Totals, PercentSequenceTest,
    ::testing::Values(PercentCase{3, {"33%", "66%", "100%"}},
                      PercentCase{7, {"14%", "28%", "42%", "57%", "71%", "85%", "100%"}}));

TEST_F(ProgressTest, StepPastTheMaximumStopsOneShort) {
    EXPECT_EQ(openProgressWindow(runState->services.ui, runState->record.progress, 4),
              StepEnd::Continue);
    advanceProgress(runState->services.ui, runState->record.progress, 3);
    // 3 + 2 would pass the maximum of 4, so the bar is set to 4 - 1 = 3, which is 75%. A step that
    // lands exactly on the maximum is let through, as the 100% in the sequences above shows.
    advanceProgress(runState->services.ui, runState->record.progress, 2);
    EXPECT_EQ(ui.progressValue, 3);
    EXPECT_EQ(ui.percents.back(), "75%");
}

TEST_F(ProgressTest, OpeningRaisesBothWindowsAndDisablesNext) {
    EXPECT_EQ(openProgressWindow(runState->services.ui, runState->record.progress, 2),
              StepEnd::Continue);
    EXPECT_FALSE(ui.nextEnabled);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"topmost main 0", "progress shown",
                                                  "topmost progress 0", "next disabled"}));
    const std::string label = "RGB/srgb.icc";
    // The label is an optional last argument passed by address; the other tests leave it out.
    advanceProgress(runState->services.ui, runState->record.progress, 1, &label);
    EXPECT_EQ(ui.progressLabel, label);
}

TEST_F(ProgressTest, CancelThenNoLetsCopyingGoOnWithTheProgressWindowTopmost) {
    runState->language.texts.cancelQuestionText = "Really?";
    EXPECT_EQ(openProgressWindow(runState->services.ui, runState->record.progress, 2),
              StepEnd::Continue);
    // Drops the calls made by the opening, so the comparison below starts with the cancel.
    ui.calls.clear();
    progressCancel(runState->services.ui, runState->language.texts);
    confirmNo(runState->services.ui);
    // The progress window gives up its topmost place before the question takes it, and gets it
    // back after the question has closed, so the two do not compete for the front.
    EXPECT_EQ(ui.calls,
              (std::vector<std::string>{"topmost progress 0", "confirmation shown: Really?",
                                        "topmost confirmation -1", "confirmation closed",
                                        "topmost progress -1", "progress shown"}));
}

TEST_F(ProgressTest, YesEndsTheProgramWithResultTwo) {
    EXPECT_EQ(openProgressWindow(runState->services.ui, runState->record.progress, 2),
              StepEnd::Continue);
    EXPECT_EQ(confirmYes(runState->services, runState->record), StepEnd::RunEnded);
    EXPECT_EQ(runState->record.resultWritten, "2");
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
    EXPECT_FALSE(runState->record.progress.open);
}

// A signal to end is a cancel at any point of the run; the log says which signal came and
// where the run was, not that the user cancelled a copy.
TEST_F(ProgressTest, ASignalEndsTheRunAndTheLogSaysWhereItWas) {
    // The outcome text depends on two things: an open progress window means during copying; with
    // it closed, the number of files copied decides between before any copy and between copies.
    struct Case {
        bool progressOpen;
        int32_t filesCopied;
        const char* outcome;
    } cases[] = {
        {false, 0, "outcome: cancelled by SIGTERM before any copy"},
        {true, 0, "outcome: cancelled by SIGTERM during copying"},
        {false, 3, "outcome: cancelled by SIGTERM between copies (3 files copied before it)"},
    };
    const std::string log = path("run.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // The whole log is searched below, so lines of an earlier case must not be in it.
        std::remove(log.c_str());
        ASSERT_TRUE(openEventLog(log));
        // The case before left "2" here, which would let the check below pass without a new write.
        runState->record.resultWritten.clear();
        runState->record.filesCopied = c.filesCopied;
        if (c.progressOpen) {
            EXPECT_EQ(openProgressWindow(runState->services.ui, runState->record.progress, 2),
                      StepEnd::Continue);
        }
        EXPECT_EQ(endOnTerminationSignal(runState->services, runState->record, "SIGTERM"),
                  StepEnd::RunEnded);
        openEventLog("");
        EXPECT_EQ(runState->record.resultWritten, "2");
        EXPECT_EQ(result(), "2");
        // The third case relies on this: it does not reset the flag itself, and needs the window
        // of the second case to be closed.
        EXPECT_FALSE(runState->record.progress.open);
        const std::string text = readFile("run.log");
        EXPECT_NE(text.find(std::string(c.outcome) + "\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("by the user"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace chromaset::test
