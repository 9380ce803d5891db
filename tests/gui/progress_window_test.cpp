// SPDX-License-Identifier: MIT
// The progress window and the cancel confirmation, driven as the copy procedures drive them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <csignal>

#include "core/startup/program_end.h"
#include "gui_helpers.h"
#include "ui/qt_front_end.h"

namespace chromaset {
namespace {

using test::answerCancelAndNoAsTheCore;
using test::FakeEvents;
using test::postClick;
using test::waitUntil;

// Drives a real QtFrontEnd with the calls a copy makes and checks what the progress window and the
// confirmation then show. The fixture connects the front end to a FakeEvents, so a click goes from
// the button to a handler, and the handler calls back into the front end. The copy loops here
// place clicks or signals between files and read the StepEnd from processPendingEvents to learn
// whether to go on. The handlers have to be connected before the first click, and the progress
// window has to be open before its controls are used.
const ConfirmationTexts kTexts{"Really stop copying?", "Stop", "Go on"};

// Looks through Qt's own list of top-level windows, because front.confirmationWindow() gives one
// pointer and would not reveal a second confirmation left on screen.
int confirmationsOnScreen() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<ConfirmationWindow*>(window) && window->isVisible()) ++count;
    }
    return count;
}

// Wires the fake handlers the way the core answers the three buttons.
class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The same kTexts are handed over here and expected later, so the tests can tell that
        // Cancel opened the confirmation with these words.
        answerCancelAndNoAsTheCore(events, front, kTexts);
        // Yes takes down both windows, hides the main one and returns RunEnded. That result is
        // what later comes out of processPendingEvents and stops a copy loop.
        events.onYes = [this] {
            front.closeConfirmation();
            front.closeProgressWindow();
            front.setMainWindowVisible(false);
            return StepEnd::RunEnded;
        };
        front.setEvents(&events);
    }

    // The ASSERT_ macros return from the function they stand in, so this helper has to return
    // void. A failure leaves the helper, not the test that called it.
    void openProgress(double total) {
        front.showProgressWindow();
        // The range goes first, so that the start value is set against the new maximum.
        front.setProgressRange(total);
        front.setProgressValue(0);
        ASSERT_NE(front.progressWindow(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(front.progressWindow()));
    }

    // The front end holds a pointer to events. Members are destroyed in reverse order, so front,
    // declared second, is gone before events is.
    FakeEvents events;
    QtFrontEnd front;
};

TEST_F(ProgressTest, OpensWithTheDesignTextsAndShowsWhatTheCoreSets) {
    // There is no window until showProgressWindow is called; the front end makes it on demand.
    EXPECT_EQ(front.progressWindow(), nullptr);
    openProgress(7);
    ProgressWindow* window = front.progressWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "ICC and Density Profiles installer");
    EXPECT_EQ(window->pathLabel()->text(), "file path ");
    EXPECT_EQ(window->percentLabel()->text(), "0%");
    EXPECT_EQ(window->cancelButton()->text(), "Cancel");
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The controls have the design size; the window's own title bar and border are around it.
    EXPECT_EQ(window->body()->size(), QSize(518, 152));  // 7770 x 2280 twips
    EXPECT_EQ(window->size(), window->outerSizeFor({518, 152}));
    EXPECT_EQ(window->bar()->geometry(), QRect(16, 80, 489, 17));
    EXPECT_FALSE(window->bar()->isTextVisible());
    EXPECT_EQ(window->bar()->minimum(), 0);
    EXPECT_EQ(window->bar()->maximum(), 7);
    EXPECT_EQ(window->bar()->value(), 0);

    front.setProgressValue(3);
    front.setProgressLabel("/source/ICC/Model A");
    // The percentage is plain text from the caller and is not worked out from the bar: 3 of 7 is
    // nearly 42.9, yet the label shows exactly what it was given.
    front.setProgressPercent("42%");
    EXPECT_EQ(window->bar()->value(), 3);
    EXPECT_EQ(window->pathLabel()->text(), "/source/ICC/Model A");
    EXPECT_EQ(window->percentLabel()->text(), "42%");

    // Showing it again keeps the same window and its texts.
    front.showProgressWindow();
    EXPECT_EQ(front.progressWindow(), window);
    EXPECT_EQ(window->percentLabel()->text(), "42%");
}

TEST_F(ProgressTest, CloseAndReopenStartsFromTheDesignTexts) {
    openProgress(3);
    front.setProgressValue(2);
    front.setProgressLabel("/source/ICC/Model B");
    front.setProgressPercent("66%");
    // A QPointer turns null when its object is deleted, so the old window can be watched after
    // closing without touching freed memory.
    QPointer<ProgressWindow> first = front.progressWindow();

    front.closeProgressWindow();
    // The front end forgets the window at once, though the widget itself may live a little longer.
    // The next check therefore accepts either a deleted window or a hidden one.
    EXPECT_EQ(front.progressWindow(), nullptr);
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    // Once the pending events have been handled, the widget itself must be gone too.
    EXPECT_EQ(front.processPendingEvents(), StepEnd::Continue);
    EXPECT_TRUE(first.isNull());
    // Calls with no window are passed over.
    front.setProgressLabel("ignored");
    front.setProgressValue(1);
    front.closeProgressWindow();

    // Neither the old 66% nor the ignored label may turn up in the new window; only the range
    // given here differs from a fresh one.
    openProgress(5);
    ProgressWindow* second = front.progressWindow();
    EXPECT_EQ(second->pathLabel()->text(), "file path ");
    EXPECT_EQ(second->percentLabel()->text(), "0%");
    EXPECT_EQ(second->bar()->maximum(), 5);
    EXPECT_EQ(second->bar()->value(), 0);
}

TEST_F(ProgressTest, BarTakesTheCoresRealNumbers) {
    openProgress(1);
    struct Case {
        double maximum, value;
        int shownMaximum, shownValue;
    };
    // The last case goes past the end: a value of 9 with a maximum of 4 is shown as 4. The others
    // must arrive as exact whole numbers, even close to a million.
    for (const Case& c : {Case{7, 6, 7, 6}, Case{7, 7, 7, 7}, Case{2.0f, 1.0f, 2, 1},
                          Case{1e6, 999999, 1000000, 999999}, Case{4, 9, 4, 4}}) {
        // The bar still holds the previous case's value here. Going from the second case to the
        // third, the maximum drops to 2 while the bar stands at 7.
        front.setProgressRange(c.maximum);
        front.setProgressValue(c.value);
        EXPECT_EQ(front.progressWindow()->bar()->maximum(), c.shownMaximum) << c.maximum;
        EXPECT_EQ(front.progressWindow()->bar()->value(), c.shownValue) << c.value;
    }
}

TEST_F(ProgressTest, CancelShowsTheConfirmationWithTheStartupTexts) {
    openProgress(4);
    // QTest::mouseClick delivers the press and release before it returns, so the handler's effects
    // can be checked on the next line.
    QTest::mouseClick(front.progressWindow()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(events.progressCancel, 1);
    ConfirmationWindow* confirmation = front.confirmationWindow();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_TRUE(confirmation->isVisible());
    EXPECT_EQ(confirmation->question()->text(), "Really stop copying?");
    EXPECT_EQ(confirmation->yesButton()->text(), "Stop");
    EXPECT_EQ(confirmation->noButton()->text(), "Go on");
    const Qt::WindowFlags flags = confirmation->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    // The window type is compared as a whole field. A testFlag on Qt::Tool would also accept a
    // splash screen, whose type contains the same bits.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Again 15 twips to the pixel: 5115 / 15 = 341 and 1605 / 15 = 107.
    EXPECT_EQ(confirmation->size(), QSize(341, 107));  // 5115 x 1605 twips
    // Yes stands to the right of No: No ends before x = 201 and Yes starts at 208, which leaves 7
    // pixels between them.
    EXPECT_EQ(confirmation->yesButton()->geometry(), QRect(208, 72, 81, 25));
    EXPECT_EQ(confirmation->noButton()->geometry(), QRect(120, 72, 81, 25));
    // Centred on the progress window, its owner.
    EXPECT_NEAR(confirmation->frameGeometry().center().x(),
                front.progressWindow()->frameGeometry().center().x(), 1);
    EXPECT_NEAR(confirmation->frameGeometry().center().y(),
                front.progressWindow()->frameGeometry().center().y(), 1);
    // The progress window stays usable and in its own band.
    EXPECT_TRUE(front.progressWindow()->cancelButton()->isEnabled());
    // While the question is open only the confirmation is topmost. The progress window gets the
    // flag when No is answered.
    EXPECT_FALSE(front.progressWindow()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(ProgressTest, CancelClickedTwiceGivesOneConfirmation) {
    openProgress(4);
    QTest::mouseClick(front.progressWindow()->cancelButton(), Qt::LeftButton);
    ConfirmationWindow* first = front.confirmationWindow();
    QTest::mouseClick(front.progressWindow()->cancelButton(), Qt::LeftButton);
    // Both clicks reach the handler, so it is the second request to show the confirmation that
    // must reuse the window already there.
    EXPECT_EQ(events.progressCancel, 2);
    EXPECT_EQ(front.confirmationWindow(), first);
    EXPECT_EQ(confirmationsOnScreen(), 1);
}

TEST_F(ProgressTest, NoClosesTheConfirmationAndKeepsTheProgressWindowOnTop) {
    openProgress(4);
    QTest::mouseClick(front.progressWindow()->cancelButton(), Qt::LeftButton);
    ASSERT_NE(front.confirmationWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front.confirmationWindow()));
    // No closes the window that its own button belongs to, so the pointer used for the click has
    // to notice the deletion.
    QPointer<ConfirmationWindow> confirmation = front.confirmationWindow();

    QTest::mouseClick(confirmation->noButton(), Qt::LeftButton);
    EXPECT_EQ(events.no, 1);
    EXPECT_EQ(events.yes, 0);
    EXPECT_EQ(front.confirmationWindow(), nullptr);
    EXPECT_EQ(confirmationsOnScreen(), 0);
    EXPECT_FALSE(front.ended());
    ASSERT_NE(front.progressWindow(), nullptr);
    // Qt hides a widget when its window flags change, so being visible is checked together with
    // the topmost flag below.
    EXPECT_TRUE(front.progressWindow()->isVisible());
    EXPECT_TRUE(front.progressWindow()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(front.processPendingEvents(), StepEnd::Continue);  // copying goes on
    EXPECT_TRUE(confirmation.isNull());

    // A later Cancel makes a new confirmation with the start-up texts again.
    QTest::mouseClick(front.progressWindow()->cancelButton(), Qt::LeftButton);
    ASSERT_NE(front.confirmationWindow(), nullptr);
    EXPECT_EQ(front.confirmationWindow()->question()->text(), "Really stop copying?");
}

TEST_F(ProgressTest, WindowManagersCloseActsAsCancel) {
    openProgress(4);
    // What the title bar's close button and Alt+F4 deliver: a close request to the window.
    EXPECT_FALSE(front.progressWindow()->close());
    // The refused close, seen as false from close(), still counts as one press of Cancel and
    // leaves the window open.
    EXPECT_EQ(events.progressCancel, 1);
    ASSERT_NE(front.progressWindow(), nullptr);
    EXPECT_TRUE(front.progressWindow()->isVisible());
    ASSERT_NE(front.confirmationWindow(), nullptr);
    EXPECT_EQ(front.confirmationWindow()->question()->text(), "Really stop copying?");
    EXPECT_FALSE(front.ended());
}

// Runs the progress fixture once for each signal number given to the suite below.
class SignalDuringCopy : public ProgressTest, public ::testing::WithParamInterface<int> {};

// A signal to end the process, put in the pipe by the program's one handler, is the
// confirmation's Yes, taken between two files.
TEST_P(SignalDuringCopy, IsAConfirmedCancel) {
    // This has to come before the raise, since the default action of these signals would end the
    // test process itself.
    ASSERT_TRUE(installTerminationHandler());
    // The destructor removes the handler on every way out of the test, an early return from a
    // failed ASSERT_ included.
    struct Removed {
        ~Removed() { removeTerminationHandler(); }
    } removed;
    front.watchTerminationSignals(terminationSignals());
    openProgress(10);
    int copied = 0;
    auto copyLoop = [&] {
        for (int file = 1; file <= 10; ++file) {
            copied = file;
            // std::raise returns only after the handler has run, so the signal is already waiting
            // when processPendingEvents is called in the same pass.
            if (file == 2) std::raise(GetParam());
            if (const StepEnd end = front.processPendingEvents(); !goesOn(end)) return end;
        }
        return StepEnd::Continue;
    };
    EXPECT_EQ(copyLoop(), StepEnd::RunEnded);
    // File 1 goes on, the signal comes with file 2 and the loop returns there, so files 3 to 10
    // are not started.
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(events.yes, 1);
    // The signal goes straight to Yes: no Cancel is counted and no question is asked.
    EXPECT_EQ(events.progressCancel, 0);
    EXPECT_TRUE(front.ended());
    EXPECT_EQ(front.progressWindow(), nullptr);
}

// The generated names must be unique and hold only letters, digits and underscores; SIGINT, number
// 2, becomes signal2.
INSTANTIATE_TEST_SUITE_P(TerminationSignals, SignalDuringCopy,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return "signal" + std::to_string(info.param); });

// A copy loop as the core runs it: one file, then pending events, until the run ends.
TEST_F(ProgressTest, YesInsideTheCopyLoopEndsItFromProcessPendingEvents) {
    openProgress(100);
    int copied = 0;
    auto copyLoop = [&] {
        for (int file = 1; file <= 100; ++file) {
            copied = file;
            front.setProgressValue(file);
            // The click is only queued here and takes effect in processPendingEvents below, as a
            // person's click during a copy would.
            if (file == 3) postClick(front.progressWindow()->cancelButton());
            // Relies on the confirmation that the Cancel click opened in pass 3. Passes 4 and 5
            // show that copying goes on while the question is open.
            if (file == 6) postClick(front.confirmationWindow()->yesButton());
            if (const StepEnd end = front.processPendingEvents(); !goesOn(end)) return end;
        }
        return StepEnd::Continue;
    };
    EXPECT_EQ(copyLoop(), StepEnd::RunEnded);
    EXPECT_EQ(copied, 6);
    EXPECT_EQ(events.progressCancel, 1);
    EXPECT_EQ(events.yes, 1);
    EXPECT_TRUE(front.ended());
    EXPECT_EQ(front.progressWindow(), nullptr);
    EXPECT_EQ(front.confirmationWindow(), nullptr);
    EXPECT_FALSE(front.mainWindow()->isVisible());
}

// The same, with the copy running inside Next's handler under the program's own loop.
TEST_F(ProgressTest, YesDuringACopyStartedByNextEndsTheRun) {
    int copied = 0;
    // The copy runs inside the handler, so events are processed in a nested call. The RunEnded it
    // gets there is passed on as Next's own result, which ends the outer loop.
    events.onNext = [&] {
        openProgress(50);
        for (int file = 1; file <= 50; ++file) {
            copied = file;
            if (file == 2) postClick(front.progressWindow()->cancelButton());
            if (file == 4) postClick(front.confirmationWindow()->yesButton());
            if (const StepEnd end = front.processPendingEvents(); !goesOn(end)) return end;
        }
        return StepEnd::Continue;
    };
    front.setMainWindowVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front.mainWindow()));
    // Posted, not clicked directly: the copy must start from within runUntilEnded, which is called
    // next.
    postClick(front.mainWindow()->nextButton());
    front.runUntilEnded();
    EXPECT_EQ(events.next, 1);
    EXPECT_EQ(copied, 4);
    EXPECT_TRUE(front.ended());
    EXPECT_EQ(front.progressWindow(), nullptr);
}

TEST_F(ProgressTest, ConfirmationWithoutAnOwnerIsCentredOnTheScreen) {
    // No progress window has been opened, so the confirmation has no owner to be centred on.
    front.showConfirmation(kTexts);
    ConfirmationWindow* confirmation = front.confirmationWindow();
    ASSERT_NE(confirmation, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(confirmation));
    // The available geometry leaves out panels and docks, so this centre can differ from that of
    // the full screen.
    const QPoint centre = confirmation->screen()->availableGeometry().center();
    EXPECT_NEAR(confirmation->frameGeometry().center().x(), centre.x(), 1);
    EXPECT_NEAR(confirmation->frameGeometry().center().y(), centre.y(), 1);
    // Not yet in the topmost band: the core puts it there.
    EXPECT_FALSE(confirmation->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The result is 1 when the window exists and 0 after it has been closed, as checked below.
    EXPECT_EQ(front.setWindowTopmost(WindowId::Confirmation, kTopmostBand), 1);
    EXPECT_TRUE(confirmation->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(confirmation->isVisible());

    front.closeConfirmation();
    EXPECT_EQ(front.confirmationWindow(), nullptr);
    EXPECT_EQ(front.setWindowTopmost(WindowId::Confirmation, kTopmostBand), 0);
    front.closeConfirmation();  // nothing to close
}

TEST_F(ProgressTest, ScreenshotsOfTheProgressWindowAndTheConfirmation) {
    openProgress(7);
    front.setProgressValue(3);
    front.setProgressLabel("/media/source/Install/ICC/Model A/profile.icc");
    front.setProgressPercent("42%");
    QTest::mouseClick(front.progressWindow()->cancelButton(), Qt::LeftButton);
    ASSERT_NE(front.confirmationWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front.confirmationWindow()));
    const QDir artifacts(QStringLiteral(CHROMASET_GUI_ARTIFACT_DIR));
    // Only the writing is checked, not the picture: save returns false if the file cannot be
    // written, for example when the folder does not exist.
    EXPECT_TRUE(front.progressWindow()->grab().save(artifacts.filePath("progress-window.png")));
    EXPECT_TRUE(
        front.confirmationWindow()->grab().save(artifacts.filePath("confirmation-window.png")));
}

}  // namespace
}  // namespace chromaset
