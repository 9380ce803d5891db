// SPDX-License-Identifier: MIT
// The main window: its controls at the places the layout rule gives, its texts, its buttons.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "core/startup/program_end.h"
#include "gui_helpers.h"
#include "ui/qt_front_end.h"

namespace chromaset {
namespace {

using test::FakeEvents;
using test::showAndWait;
using test::waitUntil;

// Compares a control's place in pixels with one in twips, allowing a pixel of rounding.
::testing::AssertionResult placedAt(const QWidget* control, const TwipsRect& twips) {
    const QRect r = control->geometry();
    // A pixel is 15 twips here, so a top of 2040 twips is 136 pixels. The quotients stay
    // fractional and are compared with whole pixels, so 6730 twips (448.67) accepts 448 and 449.
    const double expected[] = {twips.left / 15.0, twips.top / 15.0, twips.width / 15.0,
                               twips.height / 15.0};
    const int actual[] = {r.x(), r.y(), r.width(), r.height()};
    for (int i = 0; i < 4; ++i) {
        // The first side that is off by more than a pixel ends the check, and the message gives
        // the whole rectangle in both units.
        if (std::abs(actual[i] - expected[i]) > 1.0) {
            return ::testing::AssertionFailure()
                   << control->objectName().toStdString() << " is at " << r.x() << "," << r.y()
                   << " " << r.width() << "x" << r.height() << " px, expected " << twips.left << ","
                   << twips.top << " " << twips.width << "x" << twips.height << " twips";
        }
    }
    return ::testing::AssertionSuccess();
}

template <typename T>
T* child(QWidget* window, const char* name) {
    // A missing control is recorded as a failure but null is still returned, because a function
    // with a result cannot use ASSERT. Callers that go on to use the pointer check it themselves.
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class MainWindowTest : public ::testing::Test {
  protected:
    QtFrontEnd front;
    // Initialised from front, so it has to stay declared after it. The front end owns the window;
    // this is a shortcut for the tests.
    MainWindow* window = front.mainWindow();
};

TEST_F(MainWindowTest, DesignSizeIsLaidOutWhenFirstShown) {
    ASSERT_TRUE(showAndWait(window));
    // The size may settle only after the window is exposed, so the test waits for it. 7000 twips
    // are 466.7 pixels, taken up to 467.
    ASSERT_TRUE(waitUntil([&] { return window->frameGeometry().width() == 467; }))
        << window->frameGeometry().width();
    EXPECT_EQ(window->frameGeometry().height(), 554);  // 8310 twips
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_NEAR(window->frameGeometry().center().y(), centre.y(), 1);

    // The tree takes the outer size less fixed margins: 7000 - 270 = 6730 wide and 8310 - 3285 =
    // 5025 high.
    EXPECT_TRUE(placedAt(child<QWidget>(window, "TreeView1"), {120, 2040, 6730, 5025}));
    // The row is placed from the right and bottom edges. Next starts at 7000 - 150 - 1200 = 5650
    // and at 8310 - 1020 = 7290; each button to its left is 1320 further on, its width of 1200
    // plus a gap of 120.
    EXPECT_TRUE(placedAt(child<QWidget>(window, "Next"), {5650, 7290, 1200, 340}));
    EXPECT_TRUE(placedAt(child<QWidget>(window, "Cancel"), {4330, 7290, 1200, 340}));
    EXPECT_TRUE(placedAt(child<QWidget>(window, "bReset"), {3010, 7290, 1200, 340}));
    EXPECT_TRUE(placedAt(child<QWidget>(window, "lbSize"), {120, 7290, 2655, 375}));
    EXPECT_TRUE(placedAt(child<QWidget>(window, "Label1"), kInstructionDesign));
    EXPECT_TRUE(placedAt(child<QWidget>(window, "Label2"), kWebsiteNoteDesign));
    EXPECT_TRUE(placedAt(child<QWidget>(window, "Label3"), kCertifiedNoteDesign));
}

// The window's outer size in twips.
float outerWidth(const QWidget* window) {
    // Works from the frame geometry because the layout rule counts from the outer size. The result
    // is a multiple of 15, so 467 pixels give 7005 and not 7000, within the pixel that placedAt
    // allows.
    return window->frameGeometry().width() * 15.f;
}
float outerHeight(const QWidget* window) {
    return window->frameGeometry().height() * 15.f;
}

TEST_F(MainWindowTest, MinimumsAreAppliedToTheRealWindowEachOnItsOwn) {
    ASSERT_TRUE(showAndWait(window));
    // What a window manager's frame adds to the client area, zero where there is none. Taken
    // before the resizes, as the last check needs it.
    const QSize frame = window->frameGeometry().size() - window->size();

    // Too low: the height rises to 5000 twips, the width stays.
    window->resize(600, 100);
    // 5000 twips are 333.3 pixels and become 334: the minimum is rounded up so that the window is
    // never below it.
    ASSERT_TRUE(waitUntil([&] { return window->frameGeometry().height() == 334; }))
        << window->frameGeometry().height();
    EXPECT_EQ(window->width(), 600);
    const float width = outerWidth(window);
    // At the minimum height the tree keeps 5000 - 3285 = 1715 and the row sits at 5000 - 1020 =
    // 3980. The horizontal places follow the width actually reached; 9000 twips would put Next at
    // 7650.
    EXPECT_TRUE(placedAt(window->tree(), {120, 2040, width - 270, 1715}));
    EXPECT_TRUE(placedAt(window->nextButton(), {width - 150 - 1200, 3980, 1200, 340}));
    EXPECT_TRUE(placedAt(window->cancelButton(), {width - 150 - 2520, 3980, 1200, 340}));
    EXPECT_TRUE(placedAt(window->sizeLabel(), {120, 3980, 2655, 375}));

    // Too narrow: the width rises to 7000 twips, the height stays.
    window->resize(100, 500);
    ASSERT_TRUE(waitUntil([&] { return window->frameGeometry().width() == 467; }))
        << window->frameGeometry().width();
    EXPECT_EQ(window->height(), 500);
    // Read back after the resize for the same reason: 500 pixels are 7500 twips, which gives a
    // tree 4215 high and a row at 6480.
    const float height = outerHeight(window);
    EXPECT_TRUE(placedAt(window->tree(), {120, 2040, 6730, height - 3285}));
    EXPECT_TRUE(placedAt(window->nextButton(), {5650, height - 1020, 1200, 340}));
    EXPECT_TRUE(placedAt(window->resetButton(), {3010, height - 1020, 1200, 340}));

    // Both at once; the client area is the outer size less the frame.
    window->resize(10, 10);
    ASSERT_TRUE(waitUntil([&] { return window->frameGeometry().size() == QSize(467, 334); }))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    EXPECT_EQ(window->size(), QSize(467, 334) - frame);
    EXPECT_TRUE(placedAt(window->tree(), {120, 2040, 6730, 1715}));
}

TEST_F(MainWindowTest, WiderWindowMovesTheRowAndKeepsTheGaps) {
    ASSERT_TRUE(showAndWait(window));
    window->resize(700, 554);
    ASSERT_TRUE(waitUntil([&] { return window->width() == 700; }));
    // Only the size of the tree changes with the window; its left and top stay at 120 and 2040.
    EXPECT_TRUE(placedAt(window->tree(),
                         {120, 2040, outerWidth(window) - 270, outerHeight(window) - 3285}));

    const QRect tree = window->tree()->geometry();
    const QRect next = window->nextButton()->geometry();
    const QRect cancel = window->cancelButton()->geometry();
    const QRect reset = window->resetButton()->geometry();
    EXPECT_NEAR(next.right(), tree.right(), 1);
    // QRect::right() is the last pixel inside, left + width - 1, so one more has to come off. With
    // Cancel ending at pixel 79 and Next starting at 88, the gap is 88 - 79 - 1 = 8.
    EXPECT_NEAR(next.left() - cancel.right() - 1, 8, 1);  // 120 twips
    EXPECT_NEAR(cancel.left() - reset.right() - 1, 8, 1);
    EXPECT_EQ(next.top(), cancel.top());
    EXPECT_EQ(reset.top(), cancel.top());
    // The twips the window holds keep the gap exact from one layout to the next.
    const MainWindowGeometry& g = window->geometryInTwips();
    // The pixel gaps above may be off by one from rounding. These values are not rounded to
    // pixels, so repeated layouts cannot let the gap drift.
    EXPECT_FLOAT_EQ(g.next.left - (g.cancel.left + g.cancel.width), 120);
    EXPECT_FLOAT_EQ(g.cancel.left - (g.reset.left + g.reset.width), 120);
}

TEST_F(MainWindowTest, HasNoControlBoxAndOpensCentredOnTheScreen) {
    // The window draws its own title bar: no window manager's buttons or menu.
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(window->windowTitle(), "Certified Chromaset");

    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The window is centred before it is ever shown, as the last check of this test confirms, so
    // it does not jump when it appears.
    EXPECT_NEAR(window->frameGeometry().center().x(), centre.x(), 1);
    EXPECT_NEAR(window->frameGeometry().center().y(), centre.y(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, DesignTexts) {
    EXPECT_EQ(window->instructionLabel()->text(),
              "Select your printer model to install Certified Profiles.");
    EXPECT_TRUE(window->websiteLabel()->text().startsWith("New Certified profiles are avaliable"));
    EXPECT_TRUE(window->websiteLabel()->text().endsWith("www.chromaset.example/profiles"));
    EXPECT_EQ(window->certifiedLabel()->text(),
              "Certified ICC Output Profiles are tested to give top-quality results.");
    EXPECT_EQ(window->resetButton()->text(), "Reset");
    EXPECT_EQ(window->cancelButton()->text(), "Cancel");
    EXPECT_EQ(window->nextButton()->text(), "Next");
    EXPECT_TRUE(window->sizeLabel()->text().isEmpty());
    EXPECT_TRUE(window->tree()->isHeaderHidden());
    // The tree starts without a model, which has to be set before it can list anything.
    EXPECT_EQ(window->tree()->model(), nullptr);
    EXPECT_TRUE(window->freeSpaceLabel()->text().isEmpty());
}

TEST_F(MainWindowTest, StartupTextsGoToTheirControls) {
    struct Case {
        MainText which;
        const char* control;  // null for the window's caption
        std::string text;
    };
    const Case cases[] = {
        {MainText::Caption, nullptr, "Chromaset Pro"},
        {MainText::Instruction, "Label1", "プリンターを選択してください"},
        {MainText::WebsiteNote, "Label2", "More profiles: www.example.org "},
        {MainText::CertifiedNote, "Label3", "  leading and trailing blanks  "},
        {MainText::Next, "Next", "Weiter"},
        {MainText::Cancel, "Cancel", "Abbrechen"},
        {MainText::Reset, "bReset", "Zurücksetzen"},
        {MainText::SizeLabel, "lbSize", "Size: 12 MB"},
    };
    for (const Case& c : cases) {
        front.setMainText(c.which, c.text);
        // Converted with its explicit length, so the whole string is compared, including the
        // leading and trailing blanks that some rows carry and that must not be trimmed.
        const QString expected = QString::fromUtf8(c.text.data(), qsizetype(c.text.size()));
        if (!c.control) {
            EXPECT_EQ(window->windowTitle(), expected);
            continue;
        }
        QWidget* control = child<QWidget>(window, c.control);
        ASSERT_NE(control, nullptr);
        // Labels and buttons share no base class with a text() method, but both have a "text"
        // property, so one lookup serves all rows.
        const QString shown = control->property("text").toString();
        EXPECT_EQ(shown, expected) << c.control;
    }
    // Replaced captions keep the design widths of the buttons.
    EXPECT_TRUE(placedAt(window->resetButton(), {2160, 7680, 1200, 340}));
}

TEST_F(MainWindowTest, JapaneseTextShowsAsIsOnALabel) {
    const std::string japanese =
        "\u30d7\u30ea\u30f3\u30bf\u30fc\u3092\u9078\u629e\u3057\u3066"
        "\u304f\u3060\u3055\u3044";
    // Compares the escaped spelling with the literal one, so a source file read in the wrong
    // encoding fails here and not in the label checks below.
    ASSERT_EQ(japanese, "プリンターを選択してください");
    front.setMainText(MainText::Instruction, japanese);
    EXPECT_EQ(window->instructionLabel()->text().toStdString(), japanese);
    // QString counts UTF-16 units, one for each of these characters, so 14. Text taken for single
    // bytes would give 42, three for each character in UTF-8.
    EXPECT_EQ(window->instructionLabel()->text().size(), 14);
}

TEST_F(MainWindowTest, ButtonsCallTheCoreOncePerClick) {
    FakeEvents events;
    front.setEvents(&events);
    ASSERT_TRUE(showAndWait(window));
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(events.mainCancel, 1);
    // Each click is checked against both counters, which would also catch two buttons wired to the
    // same handler.
    EXPECT_EQ(events.next, 0);
    QTest::mouseClick(window->nextButton(), Qt::LeftButton);
    EXPECT_EQ(events.next, 1);
    EXPECT_EQ(events.mainCancel, 1);

    // A disabled Next calls nothing.
    front.setNextEnabled(false);
    EXPECT_FALSE(window->nextButton()->isEnabled());
    QTest::mouseClick(window->nextButton(), Qt::LeftButton);
    EXPECT_EQ(events.next, 1);
    front.setNextEnabled(true);
    EXPECT_TRUE(window->nextButton()->isEnabled());
}

TEST_F(MainWindowTest, CancelThatEndsTheProgramMakesTheLoopReturn) {
    FakeEvents events;
    // RunEnded is how a handler tells the front end to stop; with the default Continue,
    // runUntilEnded would go on waiting.
    events.onMainCancel = [] { return StepEnd::RunEnded; };
    front.setEvents(&events);
    front.setMainWindowVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Posted before the loop starts and delivered inside it, since runUntilEnded does not return
    // until the run ends and a later line could not click.
    test::postClick(window->cancelButton());
    front.runUntilEnded();
    EXPECT_EQ(events.mainCancel, 1);
    EXPECT_TRUE(front.ended());
    EXPECT_FALSE(window->isVisible());
    // Once ended, the loop returns at once and pending events end the caller too.
    front.runUntilEnded();
    // The ended state is kept. Code that handles events in the middle of long work learns here
    // that it must stop, even with nothing left to process.
    EXPECT_EQ(front.processPendingEvents(), StepEnd::RunEnded);
}

TEST_F(MainWindowTest, VisibilityFollowsTheCore) {
    front.setMainWindowVisible(true);
    EXPECT_TRUE(window->isVisible());
    front.setMainWindowVisible(false);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, ScreenshotOfTheMainWindow) {
    ASSERT_TRUE(showAndWait(window));
    // Waits for the design size, so the picture is not taken in the middle of the first layout.
    ASSERT_TRUE(waitUntil([&] { return window->frameGeometry().width() == 467; }));
    const QString path = QDir(QStringLiteral(CHROMASET_GUI_ARTIFACT_DIR))
                             .filePath(QStringLiteral("main-window.png"));
    const QPixmap shot = window->grab();
    // The picture is in device pixels and the window size is not. On a screen with a ratio of 2
    // the picture has twice the width and height, so it is divided before comparing.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), window->size());
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
}

}  // namespace
}  // namespace chromaset
