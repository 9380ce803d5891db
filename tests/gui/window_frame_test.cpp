// SPDX-License-Identifier: MIT
// The windows' own title bars and borders (the main and progress windows', and the dialogs'),
// and labels that elide what does not fit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <vector>

#include "core/startup/program_end.h"
#include "gui_helpers.h"
#include "ui/dialog_frame.h"
#include "ui/elided_label.h"
#include "ui/folder_picker.h"
#include "ui/qt_front_end.h"

namespace chromaset {
namespace {

using test::FakeEvents;
using test::showAndWait;
using test::waitUntil;

// Checks the frames that windows draw for themselves and the labels that shorten their text, using
// sent mouse events, geometry, flags and pixels. The fixture supplies the main and progress
// windows, FramedDialogs the message box and the folder picker. Two lookup functions hide the
// difference between the two kinds of frame, so one loop can test all four windows. Moves and
// resizes may take effect later than the event that asks for them, so the tests wait for the
// expected geometry, or pause before checking that nothing changed.
const QChar kEllipsis(0x2026);

// A mouse event at a point of the window, with its place on the screen as it is now.
void sendMouse(QWidget* window, QEvent::Type type, QPoint at, QPoint global,
               Qt::MouseButtons held) {
    // In a Qt move event no button is the cause, so button is NoButton; the buttons held down are
    // passed separately.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

// Presses the left button at `from`, moves by `by` and lets go.
void drag(QWidget* window, QPoint from, QPoint by) {
    // The screen point is taken once, before the press. Mapping it again during the drag would
    // give a different point as soon as the window has moved.
    const QPoint global = window->mapToGlobal(from);
    sendMouse(window, QEvent::MouseButtonPress, from, global, Qt::LeftButton);
    // Goes half way first, then the whole way: for a drag of (-40, 25) the first step is (-20,
    // 13). The window points ignore any move already made; the screen points carry the true
    // distance.
    sendMouse(window, QEvent::MouseMove, from + by / 2, global + by / 2, Qt::LeftButton);
    sendMouse(window, QEvent::MouseMove, from + by, global + by, Qt::LeftButton);
    // The held buttons of a release no longer include the one let go, hence NoButton.
    sendMouse(window, QEvent::MouseButtonRelease, from + by, global + by, Qt::NoButton);
}

class FramedWindowsTest : public ::testing::Test {
  protected:
    FakeEvents events;
    QtFrontEnd front;

    void SetUp() override { front.setEvents(&events); }

    // Does not wait for the window to appear; callers that need it on screen pass the result to
    // showAndWait.
    ProgressWindow* openProgress() {
        front.showProgressWindow();
        front.setProgressRange(3);
        return front.progressWindow();
    }

    // The two windows with a title bar of their own, both shown.
    std::vector<FramedWindow*> showBothFramedWindows() {
        MainWindow* main = front.mainWindow();
        // An empty list reports the failure. Callers check the number of windows before they use
        // them.
        if (!showAndWait(main)) return {};
        ProgressWindow* progress = openProgress();
        if (!showAndWait(progress)) return {};
        return {main, progress};
    }
};

// A message box as the front end makes one, and the folder picker: dialogs with a frame of
// their own, which the window manager leaves undecorated.
struct FramedDialogs {
    QMessageBox box;
    FolderPickerDialog picker;

    FramedDialogs() {
        box.setWindowTitle(QStringLiteral("Chromaset"));
        box.setText(QStringLiteral("The folder is not an installation of the application."));
        box.setStandardButtons(QMessageBox::Ok);
        // setWindowFlags replaces the whole set. The box starts with a system menu and a close
        // button, and the tests check that neither is left once it has its frame.
        box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // The frame is attached after the flags are set, since a later setWindowFlags would
        // replace whatever attach had put there. The picker needs no such call here.
        DialogFrame::attach(box);
        picker.move(200, 150);
        box.move(100, 100);
    }
    std::vector<QWidget*> shown() {
        // The list type is written out because &box and &picker are pointers to different classes,
        // from which no common type would be deduced.
        for (QWidget* dialog : std::initializer_list<QWidget*>{&box, &picker}) {
            if (!showAndWait(dialog)) return {};
        }
        // These point at members, so they are good only as long as this object lives.
        return {&box, &picker};
    }
};

// The title bar of a window that draws its own, and the room its controls have.
QRect titleBarOf(QWidget* window) {
    // The main and progress windows know their title bar themselves; for a dialog it is asked of
    // the DialogFrame belonging to it. A window with neither gives an empty rectangle, which fails
    // the height check.
    if (auto* framed = qobject_cast<FramedWindow*>(window)) return framed->titleBarRect();
    const DialogFrame* frame = DialogFrame::of(*window);
    return frame ? frame->titleBarRect() : QRect();
}

QRect controlsAreaOf(QWidget* window) {
    // A framed window keeps its controls in a body widget. A dialog holds them itself, so there
    // the area inside its contents margins counts.
    if (auto* framed = qobject_cast<FramedWindow*>(window)) return framed->body()->geometry();
    return window->contentsRect();
}

TEST_F(FramedWindowsTest, TitleBarShowsTheTitleAndNothingElseAboveTheControls) {
    std::vector<QWidget*> windows;
    // Copied one by one, because a vector of FramedWindow pointers does not convert to a vector of
    // QWidget pointers.
    for (FramedWindow* window : showBothFramedWindows()) windows.push_back(window);
    ASSERT_EQ(windows.size(), 2u);
    FramedDialogs dialogs;
    for (QWidget* dialog : dialogs.shown()) windows.push_back(dialog);
    ASSERT_EQ(windows.size(), 4u);
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->metaObject()->className());
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        for (const Qt::WindowType button :
             {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint,
              Qt::WindowSystemMenuHint})
            EXPECT_FALSE(flags.testFlag(button)) << button;
        const QRect title = titleBarOf(window);
        EXPECT_GE(title.height(), window->fontMetrics().height());
        // title.left() is the width of the border, and the same width has to be left free on the
        // right.
        EXPECT_EQ(title.width(), window->width() - 2 * title.left());
        // The controls start under the title bar, within the border.
        const QRect controls = controlsAreaOf(window);
        // QRect::bottom() is the last row inside the rectangle, so the controls begin one row
        // further down.
        EXPECT_EQ(controls.top(), title.bottom() + 1);
        EXPECT_EQ(controls.left(), title.left());
        EXPECT_EQ(controls.right(), title.right());
        // Rows count from 0, so height - 1 is the last row of the window, and the border's width
        // is taken off that.
        EXPECT_EQ(controls.bottom(), window->height() - 1 - title.left());

        // The title bar is drawn: it is not the plain background of the body.
        const QImage image = window->grab().toImage();
        const QRgb background = window->palette().color(QPalette::Window).rgb();
        // More than half of the title bar's pixels must differ from the background: over 1000 in a
        // bar of 100 by 20. The strokes of a title on a plain background would hardly reach that.
        int drawn = 0;
        for (int x = title.left(); x <= title.right(); ++x) {
            for (int y = title.top(); y <= title.bottom(); ++y) {
                if (image.pixel(x, y) != background) ++drawn;
            }
        }
        EXPECT_GT(drawn, title.width() * title.height() / 2);
        // No child of the window sits in the title bar: no buttons, no menu.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A hidden child may have any geometry left over without showing in the title bar.
            if (!child->isVisible()) continue;
            EXPECT_FALSE(child->geometry().intersects(title)) << child->objectName().toStdString();
        }
    }
}

TEST_F(FramedWindowsTest, DraggingTheTitleBarMovesTheWindow) {
    std::vector<QWidget*> windows;
    for (FramedWindow* window : showBothFramedWindows()) windows.push_back(window);
    ASSERT_EQ(windows.size(), 2u);
    FramedDialogs dialogs;
    for (QWidget* dialog : dialogs.shown()) windows.push_back(dialog);
    ASSERT_EQ(windows.size(), 4u);
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->metaObject()->className());
        const QRect before = window->geometry();
        drag(window, titleBarOf(window).center(), {-40, 25});
        // The new position may come back from the window system only after some events, so it is
        // waited for and not read at once.
        EXPECT_TRUE(waitUntil([&] { return window->pos() == before.topLeft() + QPoint(-40, 25); }))
            << window->x() << "," << window->y();
        EXPECT_EQ(window->size(), before.size());
    }
}

TEST(DialogFrame, AMoveStartsOnlyOnceThePointerWentTheDragDistanceWithTheButtonHeld) {
    FramedDialogs dialogs;
    ASSERT_EQ(dialogs.shown().size(), 2u);
    QWidget* dialog = &dialogs.box;
    const QPoint grip = titleBarOf(dialog).center();
    const int distance = QApplication::startDragDistance();
    // With a drag distance of 10, near is 5 pixels and far is 11: one clearly below the threshold,
    // the other just past it.
    const QPoint near(distance / 2, 0);
    const QPoint far(distance + 1, 0);
    const QPoint start = dialog->pos();
    // Works out the screen point from the dialog's present place. That suits the steps where the
    // dialog must stay still; the real drag below keeps a fixed screen point.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        sendMouse(dialog, type, at, dialog->mapToGlobal(at), held);
    };

    // A click with a small tremble, then the pointer passing over the title bar: no move.
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + near, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + near, Qt::NoButton);
    // The pointer is now far enough away, but no button is held, so distance alone must not start
    // a move.
    send(QEvent::MouseMove, grip + far, Qt::NoButton);
    // Gives a wrongly started move time to show; an immediate check could pass before it took
    // effect.
    QTest::qWait(20);
    EXPECT_EQ(dialog->pos(), start);

    // A press below the title bar is the controls': it moves nothing.
    const QPoint below(grip.x(), titleBarOf(dialog).bottom() + 4);
    send(QEvent::MouseButtonPress, below, Qt::LeftButton);
    send(QEvent::MouseMove, below + far, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, below + far, Qt::NoButton);
    QTest::qWait(20);
    EXPECT_EQ(dialog->pos(), start);

    // A drag past the distance moves it by what the pointer went, and stops at the release.
    const QPoint global = dialog->mapToGlobal(grip);
    sendMouse(dialog, QEvent::MouseButtonPress, grip, global, Qt::LeftButton);
    // The window point stays at the grip because the dialog follows the pointer; only the screen
    // point moves on.
    sendMouse(dialog, QEvent::MouseMove, grip, global + far, Qt::LeftButton);
    // The dialog moves the full way, threshold included: 11 pixels of pointer give 11 pixels of
    // move, not 1.
    EXPECT_TRUE(waitUntil([&] { return dialog->pos() == start + far; }));
    sendMouse(dialog, QEvent::MouseButtonRelease, grip, global + far, Qt::NoButton);
    // Three times the distance, but after the release, so the dialog has to stay where the drag
    // left it.
    sendMouse(dialog, QEvent::MouseMove, grip, global + far * 3, Qt::NoButton);
    QTest::qWait(20);
    EXPECT_EQ(dialog->pos(), start + far);
}

TEST_F(FramedWindowsTest, TheMainWindowsBorderResizesItAndTheProgressWindowsDoesNot) {
    MainWindow* main = front.mainWindow();
    ASSERT_TRUE(showAndWait(main));
    const QRect before = main->geometry();
    // Width - 1 and height - 1 give the last pixel of the bottom right corner, so both sides grow
    // while the top left corner stays.
    drag(main, {main->width() - 1, main->height() - 1}, {60, 45});
    ASSERT_TRUE(waitUntil([&] { return main->size() == before.size() + QSize(60, 45); }))
        << main->width() << "x" << main->height();
    EXPECT_EQ(main->pos(), before.topLeft());
    // The layout followed: the tree grew with the window.
    EXPECT_TRUE(waitUntil([&] { return main->tree()->width() > 449; }));

    // The left edge moves the left side; the layout's minimum holds the window's width.
    const QRect wide = main->geometry();
    // The window was widened by 60 just before, so taking 30 away still leaves it 30 wider than at
    // the start, and the layout's minimum does not stop the drag.
    drag(main, {0, main->height() / 2}, {30, 0});
    EXPECT_TRUE(waitUntil([&] { return main->width() == wide.width() - 30; }));
    EXPECT_EQ(main->geometry().right(), wide.right());

    ProgressWindow* progress = openProgress();
    ASSERT_TRUE(showAndWait(progress));
    const QRect fixed = progress->geometry();
    drag(progress, {progress->width() - 1, progress->height() - 1}, {60, 45});
    // The progress window must not react at all, so the test waits a moment before it compares.
    QTest::qWait(50);
    EXPECT_EQ(progress->geometry(), fixed);
}

TEST_F(FramedWindowsTest, TheSizableBorderShowsWhichWayItResizes) {
    MainWindow* main = front.mainWindow();
    ASSERT_TRUE(showAndWait(main));
    const int w = main->width(), h = main->height();
    const struct {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {
        {{w - 1, h / 2}, Qt::SizeHorCursor},
        {{0, h / 2}, Qt::SizeHorCursor},
        {{w / 2, h - 1}, Qt::SizeVerCursor},
        {{w / 2, 0}, Qt::SizeVerCursor},
        {{w - 1, h - 1}, Qt::SizeFDiagCursor},
        {{0, 0}, Qt::SizeFDiagCursor},
        {{w - 1, 0}, Qt::SizeBDiagCursor},
        {{0, h - 1}, Qt::SizeBDiagCursor},
        {main->titleBarRect().center(), Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        // No button is held: the cursor has to change from the pointer's place alone, before any
        // resize starts.
        sendMouse(main, QEvent::MouseMove, c.at, main->mapToGlobal(c.at), Qt::NoButton);
        EXPECT_EQ(main->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
    // The controls keep the arrow whatever the border showed last.
    EXPECT_EQ(main->body()->cursor().shape(), Qt::ArrowCursor);
}

TEST(WrappedElidedLabel, KeepsTheStartAndTheEndWithinItsLinesAndTipsTheWholeText) {
    // Each case gives the label's size, the number of lines it may use and whether the text must
    // be shortened. The last label is only 5 pixels high, less than a line, and still has to show
    // its one short line whole.
    const struct {
        const char* name;
        const char* text;
        QSize size;
        int lines;
        bool elided;
    } cases[] = {
        {"fits", "Certified ICC Output Profiles are tested.", {300, 40}, 2, false},
        {"paragraph",
         "New Certified profiles are available from our website as they become available. "
         "Legacy Profiles for older devices are also available from our website: "
         "www.chromaset.example/profiles",
         {200, 34},
         2,
         true},
        {"one word, no blanks",
         "/opt/Pigmenta/ICCProFile/Calvara3100IICanvasSatin/Calvara3100IICanvasSatin1440.icc",
         {150, 34},
         2,
         true},
        {"Japanese, one line",
         "プリンターの機種を選んでください。認定プロファイルをインストールします。",
         {120, 17},
         1,
         true},
        {"shorter than a line", "Are you sure?", {300, 5}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        ElidedLabel label(text, nullptr, ElidedLabel::Wrap::Lines);
        label.resize(c.size);
        label.show();
        // Read after the resize, because what fits depends on the label's width and height.
        const QString shown = label.shownText();
        EXPECT_EQ(label.text(), text);
        EXPECT_EQ(label.isElided(), c.elided) << shown.toStdString();
        // What the label draws (word-wrapped within its width) takes no more lines than
        // it has and no more width.
        // A line is as high as the text drawn on one line (fallback fonts included).
        const QFontMetrics metrics(label.font());
        // The height of 100000 sets no limit in practice, so the rectangle returned tells how much
        // height the wrapped text really needs.
        const QRect drawn = metrics.boundingRect(QRect(0, 0, c.size.width(), 100000),
                                                 Qt::AlignLeft | Qt::TextWordWrap, shown);
        const QRect oneLine =
            metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, shown);
        // For two lines of 17 pixels each, the wrapped text may be at most 34 high.
        EXPECT_LE(drawn.height(), c.lines * oneLine.height()) << shown.toStdString();
        EXPECT_LE(drawn.width(), c.size.width()) << shown.toStdString();
        if (!c.elided) {
            EXPECT_EQ(shown, text);
            EXPECT_TRUE(label.toolTip().isEmpty());
            continue;
        }
        // indexOf gives -1 when there is no ellipsis, and the check below then stops the test
        // before cut is used.
        const int cut = static_cast<int>(shown.indexOf(kEllipsis));
        ASSERT_GE(cut, 0) << shown.toStdString();
        // What stands before the ellipsis must begin the full text, and what follows it must end
        // it, so the part left out lies in the middle.
        EXPECT_TRUE(text.startsWith(shown.left(cut))) << shown.toStdString();
        EXPECT_TRUE(text.endsWith(shown.mid(cut + 1))) << shown.toStdString();
        // An ellipsis alone would pass both checks above, since every text starts and ends with an
        // empty one. At least two more characters are therefore asked for.
        EXPECT_GT(shown.size(), 2) << "both ends stay in sight";
        EXPECT_EQ(label.toolTip(), text);
        EXPECT_EQ(label.accessibleName(), text);
    }
}

TEST(WrappedElidedLabel, ANoteStaysInTheTooltipWhetherOrNotTheTextIsElided) {
    ElidedLabel label(QStringLiteral("Total size: 1.5 MB"));
    label.resize(400, 20);
    label.show();
    label.setToolTipNote(QStringLiteral("The selection is larger than the free space."));
    EXPECT_EQ(label.toolTip(), "The selection is larger than the free space.");
    // Narrowing the label shortens its text, so the tooltip now gives the full text first and the
    // note on a line below it.
    label.resize(40, 20);
    EXPECT_EQ(label.toolTip(), "Total size: 1.5 MB\nThe selection is larger than the free space.");
    label.setToolTipNote(QString());
    EXPECT_EQ(label.toolTip(), "Total size: 1.5 MB");
}

TEST_F(FramedWindowsTest, LongStartUpTextsAreElidedOnTheMainWindowAndTheConfirmation) {
    MainWindow* main = front.mainWindow();
    // Longer than Label1's two lines.
    const std::string longText =
        "Select your printer model, the paper and the quality to install the Certified "
        "Profiles that were measured for them, then press Next to go on, or Cancel to leave "
        "the installation without installing any of the profiles at all";
    front.setMainText(MainText::Instruction, longText);
    front.setMainText(MainText::SizeLabel, "Total size of the profiles you selected: 123.45 MB");
    ASSERT_TRUE(showAndWait(main));
    for (ElidedLabel* label : {main->instructionLabel(), main->sizeLabel()}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_TRUE(label->isElided()) << label->shownText().toStdString();
        // The text has to fit inside the label's contents rectangle, which can be smaller than the
        // label itself.
        const QRect room = label->contentsRect();
        const QRect drawn =
            label->fontMetrics().boundingRect(QRect(room.topLeft(), QSize(room.width(), 100000)),
                                              Qt::TextWordWrap, label->shownText());
        EXPECT_LE(drawn.width(), room.width());
        EXPECT_LE(drawn.height(), room.height());
        EXPECT_EQ(label->toolTip(), label->text());
    }
    // Label1 took its second line for it, and the labels under it moved down by as much.
    const int extra = main->instructionLabel()->height() - 17;
    // Half a line spacing is a loose lower bound, so the check does not depend on the exact font
    // height.
    EXPECT_GE(extra, main->instructionLabel()->fontMetrics().lineSpacing() / 2);
    // With an extra of 17, for instance, the three tops would be 49, 97 and 153, so the gaps
    // between them stay the same.
    EXPECT_EQ(main->certifiedLabel()->y(), 32 + extra);
    EXPECT_EQ(main->websiteLabel()->y(), 80 + extra);
    EXPECT_EQ(main->tree()->y(), 136 + extra);

    // The progress window is opened first, so this confirmation has an owner, as during a copy.
    openProgress();
    front.showConfirmation(
        {"Do you really want to stop copying the profiles now? What was "
         "copied stays in place, and what was not is not copied at all.",
         "Yes", "No"});
    ConfirmationWindow* confirmation = front.confirmationWindow();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_TRUE(confirmation->question()->isElided());
    // The question too is shortened in the middle, so both its opening words and its last words
    // stay readable.
    EXPECT_TRUE(confirmation->question()->shownText().startsWith("Do you really"));
    EXPECT_TRUE(confirmation->question()->shownText().endsWith("at all."));
}

}  // namespace
}  // namespace chromaset
