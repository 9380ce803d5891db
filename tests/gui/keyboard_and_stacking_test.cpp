// SPDX-License-Identifier: MIT
// The windows as a person meets them: from the keyboard, with long texts, and in the
// stacking order with message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include "core/startup/program_end.h"
#include "gui_helpers.h"
#include "ui/elided_label.h"
#include "ui/message_box.h"
#include "ui/qt_front_end.h"

namespace chromaset {
namespace {

using test::answerCancelAndNoAsTheCore;
using test::FakeEvents;
using test::waitUntil;

// Sends key presses to real windows and checks where the focus goes, which core handler is called
// and which window ends up on top. The WindowsTest fixture joins a QtFrontEnd to a FakeEvents
// whose Cancel and No handlers call back into the front end, so one key press runs the whole path
// from widget through handler to window change. Its helpers open the progress window first and
// reach the confirmation from there with Escape. The tests of the main window and of the elided
// label stand apart from the fixture and build what they need themselves.
const ConfirmationTexts kTexts{"Really stop copying?", "Stop", "Go on"};

// The core's answers to the progress window's buttons.
class WindowsTest : public ::testing::Test {
  protected:
    // The handlers are installed before the front end gets the events object, so the first key
    // press already finds them. The Yes handler is not set here; a test that answers Yes supplies
    // its own.
    void SetUp() override {
        answerCancelAndNoAsTheCore(events, front, kTexts);
        front.setEvents(&events);
    }
    ProgressWindow* openProgress() {
        front.showProgressWindow();
        ProgressWindow* window = front.progressWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
    // Takes the same way in as a user: Escape on the progress window calls the Cancel handler,
    // which shows the confirmation and makes it topmost. Returns null after recording a failure,
    // so callers assert on the result before using it.
    ConfirmationWindow* openConfirmation() {
        QTest::keyClick(openProgress(), Qt::Key_Escape);
        ConfirmationWindow* confirmation = front.confirmationWindow();
        EXPECT_NE(confirmation, nullptr);
        if (confirmation) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(confirmation));
        }
        return confirmation;
    }

    // Declared before front, so it is destroyed after it, and the front end never holds a pointer
    // to a dead events object.
    FakeEvents events;
    QtFrontEnd front;
};

TEST_F(WindowsTest, EscapeOnTheProgressWindowIsItsCancel) {
    ProgressWindow* window = openProgress();
    EXPECT_EQ(QApplication::focusWidget(), window->cancelButton());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(events.progressCancel, 1);
    ASSERT_NE(front.confirmationWindow(), nullptr);
    EXPECT_TRUE(front.confirmationWindow()->isVisible());
    // Space presses the focused Cancel as well.
    QTest::keyClick(window->cancelButton(), Qt::Key_Space);
    // The confirmation does not block the progress window: its Cancel still takes the key and
    // calls the handler a second time.
    EXPECT_EQ(events.progressCancel, 2);
}

// Each row gives a key sequence and the calls expected from it. Tab moves from No to Yes, so Tab
// then Enter counts one Yes, while Tab then Escape still counts one No: Escape is No wherever the
// focus is.
TEST_F(WindowsTest, ConfirmationFromTheKeyboard) {
    const struct {
        const char* name;
        std::vector<Qt::Key> keys;
        int no, yes;
    } cases[] = {{"Enter on the first focus", {Qt::Key_Return}, 1, 0},
                 {"Escape", {Qt::Key_Escape}, 1, 0},
                 {"Tab then Enter", {Qt::Key_Tab, Qt::Key_Enter}, 0, 1},
                 {"Tab, Tab back then Enter", {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return}, 1, 0},
                 {"Tab then Escape", {Qt::Key_Tab, Qt::Key_Escape}, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.no = events.yes = 0;
        // Closes the confirmation as the No handler does. Without it the row that answers Yes
        // would leave the window open and the wait at the end of the round would fail.
        events.onYes = [this] {
            front.closeConfirmation();
            return StepEnd::Continue;
        };
        ConfirmationWindow* confirmation = openConfirmation();
        ASSERT_NE(confirmation, nullptr);
        // The safe answer has the focus, and its frame shows.
        EXPECT_EQ(confirmation->focusWidget(), confirmation->noButton());
        EXPECT_TRUE(
            waitUntil([&] { return confirmation->testAttribute(Qt::WA_KeyboardFocusChange); }));
        // The focus widget is looked up again for each key, because a Tab in the sequence moves
        // the focus before the next key is sent.
        for (Qt::Key key : c.keys) QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(events.no, c.no);
        EXPECT_EQ(events.yes, c.yes);
        EXPECT_TRUE(waitUntil([&] { return front.confirmationWindow() == nullptr; }));
    }
}

TEST(MainWindowKeyboard, TabFollowsTheLayout) {
    QtFrontEnd front;
    front.setMainWindowVisible(true);
    MainWindow* main = front.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    EXPECT_EQ(QApplication::focusWidget(), main->tree()) << "the first in the order";
    std::vector<QWidget*> order;
    // Four presses for four stops: the last one has to come back to the tree, which shows that no
    // other control takes part in the order.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{main->resetButton(), main->cancelButton(),
                                            main->nextButton(), main->tree()}));
}

TEST(MainWindowKeyboard, EnterAndSpacePressTheFocusedButton) {
    FakeEvents events;
    QtFrontEnd front;
    front.setEvents(&events);
    front.setMainWindowVisible(true);
    MainWindow* main = front.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    int resets = 0;
    QObject::connect(main->resetButton(), &QPushButton::clicked, [&] { ++resets; });
    const struct {
        QPushButton* button;
        Qt::Key key;
        // A pointer to the live counter, so each row can read it before and after its key. The
        // counters add up over the rows; Next stands at 2 after the first two.
        const int* count;
    } cases[] = {{main->nextButton(), Qt::Key_Return, &events.next},
                 {main->nextButton(), Qt::Key_Enter, &events.next},
                 {main->cancelButton(), Qt::Key_Return, &events.mainCancel},
                 {main->resetButton(), Qt::Key_Enter, &resets},
                 {main->resetButton(), Qt::Key_Space, &resets}};
    for (const auto& c : cases) {
        c.button->setFocus(Qt::TabFocusReason);
        const int before = *c.count;
        QTest::keyClick(c.button, c.key);
        EXPECT_EQ(*c.count, before + 1) << c.button->objectName().toStdString() << " " << c.key;
    }
    // The window manager's close is Cancel, and the window stays until the core ends.
    const int cancels = events.mainCancel;
    // close() returns false because the window refuses the close event. The request reaches the
    // core through the Cancel handler instead, and hiding the window is left to the front end once
    // the run ends.
    EXPECT_FALSE(main->close());
    EXPECT_EQ(events.mainCancel, cancels + 1);
    EXPECT_TRUE(main->isVisible());

    // A disabled Next takes no Enter.
    main->nextButton()->setEnabled(false);
    const int before = events.next;
    // Sent to the window and not to the button, since a disabled button cannot hold the focus; a
    // default button would react to Return here.
    QTest::keyClick(main, Qt::Key_Return);
    EXPECT_EQ(events.next, before);
}

TEST(ElidedLabel, LongTextIsElidedInTheMiddleWithTheWholeTextAsTooltip) {
    const QString path = QString::fromUtf8(
        "/opt/Pigmenta/ICCProFile/Studio Photo Fine Art Baryta Satin 300/"
        "プリンター Baryta Satin 300 gsm, Matte Black ink, 1440 dpi.icc");
    ElidedLabel label(path);
    label.resize(200, 20);
    label.show();
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // Cutting the shown text at the ellipsis has to give a beginning and an end of the path. For
    // "abcdefxyz" shown as "abc…xyz", "abc" is the prefix and "xyz" the suffix.
    EXPECT_TRUE(path.startsWith(shown.left(shown.indexOf(QChar(0x2026)))));
    EXPECT_TRUE(path.endsWith(shown.mid(shown.indexOf(QChar(0x2026)) + 1)));
    // The elided text must fit the area inside the label's margins, not just the label's outer
    // width.
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    EXPECT_EQ(label.toolTip(), path);
    EXPECT_EQ(label.text(), path);
    // Wider, it shows more; wide enough, all of it and no tooltip.
    label.resize(400, 20);
    EXPECT_GT(label.shownText().size(), shown.size());
    // The width is measured from the full text in the current font, with 10 pixels to spare, so
    // the label has no reason to shorten it.
    label.resize(label.fontMetrics().horizontalAdvance(path) + 10, 20);
    EXPECT_EQ(label.shownText(), path);
    EXPECT_TRUE(label.toolTip().isEmpty());
    // A larger font elides again.
    QFont large = label.font();
    // The label keeps its width, so text of twice the size no longer fits. The font change alone
    // has to trigger the new elision and bring the tooltip back.
    large.setPointSizeF(large.pointSizeF() * 2);
    label.setFont(large);
    EXPECT_TRUE(label.shownText().contains(QChar(0x2026)));
    EXPECT_EQ(label.toolTip(), path);
}

TEST_F(WindowsTest, ProgressLabelShowsTheEndOfALongPath) {
    ProgressWindow* window = openProgress();
    const std::string path =
        "/opt/Pigmenta/ICCProFile/A very long printer model name that does not fit the window "
        "at all/A very long paper name, Matte Black ink, 2880 dpi.icc";
    front.setProgressLabel(path);
    const QString shown = window->pathLabel()->shownText();
    // The paper and ink at the end tell one profile from another, so the end has to survive;
    // eliding in the middle keeps the start of the path as well.
    EXPECT_TRUE(shown.endsWith("2880 dpi.icc")) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("/opt/Pigmenta")) << shown.toStdString();
    EXPECT_EQ(window->pathLabel()->toolTip(), QString::fromStdString(path));
}

TEST_F(WindowsTest, FramelessConfirmationDrawsAOnePixelFrameInTheMidColour) {
    ConfirmationWindow* confirmation = openConfirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_TRUE(confirmation->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QImage image = confirmation->grab().toImage();
    const QColor mid = confirmation->palette().color(QPalette::Mid);
    const QColor window = confirmation->palette().color(QPalette::Window);
    // If the palette gave both roles the same colour, the frame could not be told from the
    // background and the checks below would prove nothing.
    ASSERT_NE(mid, window);
    // Indexes of the last column and row: an image 300 pixels wide has w = 299. The loop looks at
    // the four corners and the middle of each side.
    const int w = image.width() - 1, h = image.height() - 1;
    for (const QPoint& edge :
         {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h), QPoint(w / 2, 0),
          QPoint(0, h / 2), QPoint(w, h / 2), QPoint(w / 2, h)})
        EXPECT_EQ(image.pixel(edge), mid.rgb()) << edge.x() << "," << edge.y();
    // One pixel further in must already be background, which limits the frame to a thickness of
    // one.
    EXPECT_EQ(image.pixel(1, 1), window.rgb());
    EXPECT_EQ(image.pixel(w - 1, h / 2), window.rgb());
}

// Counts the hide events a window gets.
class HideCounter : public QObject {
  public:
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) ++hides;
        // Returning false lets the event go on to the window, so counting does not change its
        // behaviour.
        return false;
    }
};

TEST_F(WindowsTest, NoPutsTheProgressWindowOnTopWithoutMakingItAnew) {
    ProgressWindow* window = openProgress();
    // The native id and the QWindow are kept to compare at the end. Changing a widget's flags the
    // usual way hides it and can make a new native window, which a user sees as a flicker.
    const WId native = window->winId();
    QWindow* handle = window->windowHandle();
    HideCounter counter;
    window->installEventFilter(&counter);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_NE(front.confirmationWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(front.confirmationWindow()));
    QTest::keyClick(front.confirmationWindow(), Qt::Key_Escape);
    EXPECT_EQ(events.no, 1);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The flag is checked on the QWidget and on its QWindow, since setting one without the other
    // would leave them disagreeing about the band.
    EXPECT_TRUE(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->windowHandle(), handle);
    EXPECT_EQ(window->winId(), native);
    EXPECT_EQ(counter.hides, 0);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowsTest, MessageBoxBelongsToTheVisibleWindowAndStaysAboveATopmostOne) {
    // Shows one message with its answer set in advance and returns what the box recorded. If
    // nothing was recorded, an empty Shown comes back and the owner checks fail instead of reading
    // a missing value.
    const auto answered = [&] {
        MessageBox::setNextAnswer(QMessageBox::Ok);
        EXPECT_EQ(front.showMessage("The file could not be copied.", "Chromaset"),
                  StepEnd::Continue);
        return MessageBox::takeLastAnswered().value_or(MessageBox::Shown{});
    };
    // The main window stays visible through all four messages, so the later owners show a
    // preference: the confirmation before the progress window, and that before the main window.
    front.setMainWindowVisible(true);
    MessageBox::Shown shown = answered();
    EXPECT_EQ(shown.owner, "frmICCFolder");
    EXPECT_FALSE(shown.topmost);
    ProgressWindow* window = openProgress();
    shown = answered();
    EXPECT_EQ(shown.owner, "frmProgressBar");
    EXPECT_FALSE(shown.topmost);
    QTest::keyClick(window, Qt::Key_Escape);
    shown = answered();
    EXPECT_EQ(shown.owner, "frmMessage");
    // The Cancel handler has made the confirmation topmost. A box in the normal band would open
    // behind it and could not be reached, so the box takes over its owner's band.
    EXPECT_TRUE(shown.topmost);
    QTest::keyClick(front.confirmationWindow(),
                    Qt::Key_Escape);  // No: the progress window is topmost
    shown = answered();
    EXPECT_EQ(shown.owner, "frmProgressBar");
    EXPECT_TRUE(shown.topmost);
}

TEST_F(WindowsTest, ShownMessageBoxTakesTheFocus) {
    openProgress();
    front.setWindowTopmost(WindowId::Progress, kTopmostBand);
    bool active = false;
    QWidget* owner = nullptr;
    // Fires inside the event loop that showMessage runs, where the box is already the active modal
    // widget. No answer is set in advance, so the box is really shown and this function has to
    // close it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        active = QTest::qWaitForWindowActive(box);
        owner = box->parentWidget();
        // Ends the box's loop and lets showMessage return. What was seen is already in the locals,
        // as the box may be gone afterwards.
        box->done(QMessageBox::Ok);
    });
    EXPECT_EQ(front.showMessage("Copying failed.", "Chromaset"), StepEnd::Continue);
    EXPECT_TRUE(active);
    EXPECT_EQ(owner, front.progressWindow());
}

}  // namespace
}  // namespace chromaset
