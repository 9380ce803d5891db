// SPDX-License-Identifier: MIT
// Who stays above whom, where the windows open on the screen, the title bar's move, the main
// window's Escape and a tooltip that follows its label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <functional>
#include <string>
#include <tuple>

#include "core/ui/translated_texts.h"
#include "gui_helpers.h"
#include "ui/dialog_frame.h"
#include "ui/message_box.h"
#include "ui/qt_front_end.h"

namespace chromaset {
namespace {

using test::answerCancelAndNoAsTheCore;
using test::FakeEvents;
using test::showAndWait;
using test::waitUntil;

const ConfirmationTexts kTexts{"Really stop copying?", "Yes", "No"};

QRect availableArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Runs `look` on the next modal box once it is shown, then answers it.
void whenBoxShown(const std::function<void(QMessageBox&)>& look) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        look(*box);
        box->done(QMessageBox::Ok);
    });
    poll->start();
}

class OwnershipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        answerCancelAndNoAsTheCore(events, front, kTexts);
        front.setEvents(&events);
    }
    ProgressWindow* openProgress() {
        front.showProgressWindow();
        ProgressWindow* window = front.progressWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    FakeEvents events;
    QtFrontEnd front;
};

TEST_F(OwnershipTest, TheProgressWindowBelongsToAShownMainWindowOnly) {
    // Installer mode: no main window shown, the progress window belongs to none.
    ProgressWindow* alone = openProgress();
    ASSERT_NE(alone->windowHandle(), nullptr);
    EXPECT_EQ(alone->windowHandle()->transientParent(), nullptr);
    front.closeProgressWindow();
    QTest::qWait(0);

    // Tree mode: the window manager keeps it above the main window.
    MainWindow* main = front.mainWindow();
    ASSERT_TRUE(showAndWait(main));
    ProgressWindow* progress = openProgress();
    EXPECT_EQ(progress->windowHandle()->transientParent(), main->windowHandle());
    // Still so once it is in the topmost band (its flags told in place).
    front.setWindowTopmost(WindowId::Progress, kTopmostBand);
    EXPECT_EQ(progress->windowHandle()->transientParent(), main->windowHandle());
}

TEST_F(OwnershipTest, TheConfirmationIsCentredOnTheProgressWindowAndMovesWithIt) {
    ProgressWindow* progress = openProgress();
    progress->move(availableArea().topLeft() + QPoint(20, 30));
    ASSERT_TRUE(
        waitUntil([&] { return progress->pos() == availableArea().topLeft() + QPoint(20, 30); }));
    QTest::keyClick(progress, Qt::Key_Escape);
    ConfirmationWindow* confirmation = front.confirmationWindow();
    ASSERT_NE(confirmation, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(confirmation));
    EXPECT_EQ(confirmation->windowHandle()->transientParent(), progress->windowHandle());
    const auto centred = [&] {
        const QPoint off =
            confirmation->frameGeometry().center() - progress->frameGeometry().center();
        return off.manhattanLength() <= 2;
    };
    EXPECT_TRUE(centred());

    // Dragged away (the title bar's own move, as on a platform that cannot move windows).
    const QPoint grip = progress->titleBarRect().center();
    const QPoint global = progress->mapToGlobal(grip);
    const QPoint by(60, 40);
    for (const auto& [type, at, held] :
         {std::tuple{QEvent::MouseButtonPress, QPoint(), Qt::MouseButtons(Qt::LeftButton)},
          std::tuple{QEvent::MouseMove, by, Qt::MouseButtons(Qt::LeftButton)},
          std::tuple{QEvent::MouseButtonRelease, by, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent event(type, grip + at, global + at,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(progress, &event);
    }
    ASSERT_TRUE(waitUntil([&] {
        return progress->pos() == availableArea().topLeft() + QPoint(80, 70);
    })) << progress->x()
        << "," << progress->y();
    EXPECT_TRUE(waitUntil(centred));

    // A click that activates the progress window hands the keyboard back to the question.
    progress->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return confirmation->isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), confirmation->noButton());
}

TEST_F(OwnershipTest, MessageBoxesAreDialogsCentredOnTheVisibleWindowWithoutMinimiseOrMaximise) {
    const auto check = [&](QWidget* owner) {
        bool looked = false;
        whenBoxShown([&](QMessageBox& box) {
            looked = true;
            EXPECT_EQ(box.parentWidget(), owner);
            const Qt::WindowFlags flags = box.windowFlags();
            EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
            EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
            EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
            EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
            // Its own title bar: no window manager adds buttons to it.
            EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
            EXPECT_NE(DialogFrame::of(box), nullptr);
            const QRect over = owner ? owner->frameGeometry() : availableArea();
            const QPoint off = box.frameGeometry().center() - over.center();
            EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
            EXPECT_TRUE(availableArea().contains(box.frameGeometry()));
        });
        EXPECT_EQ(
            front.showMessage("The folder is not an installation of the application.", "Chromaset"),
            StepEnd::Continue);
        EXPECT_TRUE(looked);
    };
    {
        SCOPED_TRACE("no window shown");
        check(nullptr);
    }
    MainWindow* main = front.mainWindow();
    ASSERT_TRUE(showAndWait(main));
    {
        SCOPED_TRACE("main window");
        check(main);
    }
    ProgressWindow* progress = openProgress();
    progress->move(availableArea().topLeft());
    ASSERT_TRUE(waitUntil([&] { return progress->pos() == availableArea().topLeft(); }));
    {
        SCOPED_TRACE("progress window at the screen's corner: the box stays on the screen");
        bool looked = false;
        whenBoxShown([&](QMessageBox& box) {
            looked = true;
            EXPECT_EQ(box.parentWidget(), progress);
            EXPECT_TRUE(availableArea().contains(box.frameGeometry()));
        });
        EXPECT_EQ(front.showMessage("Copying failed.", "Chromaset"), StepEnd::Continue);
        EXPECT_TRUE(looked);
    }
}

TEST_F(OwnershipTest, AMinimisedOrMaximisedBoxComesBackAsItWas) {
    bool restored = false;
    whenBoxShown([&](QMessageBox& box) {
        const QRect before = box.geometry();
        for (const Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
            box.setWindowState(state);
            EXPECT_TRUE(waitUntil([&] { return box.windowState() == Qt::WindowNoState; })) << state;
            EXPECT_TRUE(box.isVisible());
        }
        EXPECT_EQ(box.geometry().size(), before.size());
        restored = true;
    });
    // No window is shown: a box minimised now would leave an empty screen.
    EXPECT_EQ(
        front.showMessage("The folder is not an installation of the application.", "Chromaset"),
        StepEnd::Continue);
    EXPECT_TRUE(restored);
}

TEST_F(OwnershipTest, ThePickerIsADialogOfTheVisibleWindowCentredOnIt) {
    MainWindow* main = front.mainWindow();
    ASSERT_TRUE(showAndWait(main));
    bool looked = false;
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        FolderPickerDialog* dialog = front.pickerDialog();
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        looked = true;
        EXPECT_EQ(dialog->parentWidget(), main);
        EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_NE(DialogFrame::of(*dialog), nullptr);
        const QPoint off = dialog->frameGeometry().center() - main->frameGeometry().center();
        if (dialog->frameGeometry().size().boundedTo(availableArea().size()) ==
            dialog->frameGeometry().size()) {
            EXPECT_TRUE(availableArea().contains(dialog->frameGeometry()));
        }
        if (main->frameGeometry().contains(dialog->frameGeometry())) {
            EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
        }
        dialog->reject();
    });
    poll->start();
    front.folderPicker()->show();
    EXPECT_TRUE(looked);
}

TEST_F(OwnershipTest, TheProgressWindowIsDrawnBeforeItsShowReturns) {
    // The caller goes on to wait on the disk: the window must not wait for it to be drawn.
    front.showProgressWindow();
    ProgressWindow* progress = front.progressWindow();
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(progress->windowHandle(), nullptr);
    EXPECT_TRUE(progress->windowHandle()->isExposed());
}

// The window system's move and resize as a test sees them: each start counted and taken.
class CountingWindow : public FramedWindow {
  public:
    CountingWindow() : FramedWindow(Border::Sizable, Qt::Window) { resize(300, 200); }
    int moves = 0;
    int resizes = 0;

  protected:
    bool startWindowSystemMove() override { return ++moves, true; }
    bool startWindowSystemResize(Qt::Edges) override { return ++resizes, true; }
};

void send(QWidget* window, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

TEST(TitleBarMove, StartsOnlyOnceThePointerWentTheDragDistanceWithTheButtonHeld) {
    CountingWindow window;
    ASSERT_TRUE(showAndWait(&window));
    const QPoint grip = window.titleBarRect().center();
    const int distance = QApplication::startDragDistance();
    const QPoint near(distance / 2, 0);
    const QPoint far(distance + 1, 0);

    // A click, and a click with a small tremble: no move at all.
    send(&window, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    EXPECT_EQ(window.moves, 0);
    send(&window, QEvent::MouseMove, grip + near, Qt::LeftButton);
    send(&window, QEvent::MouseButtonRelease, grip + near, Qt::NoButton);
    EXPECT_EQ(window.moves, 0);
    // After the release, the pointer passing over the title bar moves nothing either.
    send(&window, QEvent::MouseMove, grip + far, Qt::NoButton);
    EXPECT_EQ(window.moves, 0);

    // A drag: the move starts once, when the distance is reached.
    send(&window, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(&window, QEvent::MouseMove, grip + near, Qt::LeftButton);
    EXPECT_EQ(window.moves, 0);
    send(&window, QEvent::MouseMove, grip + far, Qt::LeftButton);
    EXPECT_EQ(window.moves, 1);
    send(&window, QEvent::MouseMove, grip + far * 2, Qt::LeftButton);
    send(&window, QEvent::MouseButtonRelease, grip + far * 2, Qt::NoButton);
    EXPECT_EQ(window.moves, 1);

    // The border still resizes from the press.
    send(&window, QEvent::MouseButtonPress, {window.width() - 1, window.height() / 2},
         Qt::LeftButton);
    EXPECT_EQ(window.resizes, 1);
    send(&window, QEvent::MouseButtonRelease, {window.width() - 1, window.height() / 2},
         Qt::NoButton);
    EXPECT_EQ(window.moves, 1);
}

TEST(MainWindowKeys, EscapeActsAsCancelFromTheTreeAndTheButtons) {
    FakeEvents events;
    QtFrontEnd front;
    front.setEvents(&events);
    MainWindow* main = front.mainWindow();
    ASSERT_TRUE(showAndWait(main));
    QTest::keyClick(main->tree(), Qt::Key_Escape);
    EXPECT_EQ(events.mainCancel, 1);
    QTest::keyClick(main->nextButton(), Qt::Key_Escape);
    EXPECT_EQ(events.mainCancel, 2);
    // Typed letters reach no button and cancel nothing.
    QTest::keyClicks(main->tree(), "xq ");
    EXPECT_EQ(events.mainCancel, 2);
    EXPECT_EQ(events.next, 0);
}

TEST(ProgressTooltip, AShownTooltipFollowsTheLabelsText) {
    FakeEvents events;
    QtFrontEnd front;
    front.setEvents(&events);
    front.showProgressWindow();
    ProgressWindow* progress = front.progressWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(progress));
    const auto longPath = [](const char* file) {
        return std::string("/opt/application/ICCProfile/") + std::string(120, 'd') + "/" + file;
    };
    front.setProgressLabel(longPath("first.icc"));
    ElidedLabel* label = progress->pathLabel();
    ASSERT_TRUE(label->isElided());
    QToolTip::showText(label->mapToGlobal(label->rect().center()), label->toolTip(), label);
    ASSERT_TRUE(waitUntil([] { return QToolTip::isVisible(); }));
    front.setProgressLabel(longPath("second.icc"));
    EXPECT_EQ(label->toolTip().toStdString(), longPath("second.icc"));
    EXPECT_EQ(QToolTip::text().toStdString(), longPath("second.icc"));
    // A label that needs no tooltip any more takes the shown one away.
    front.setProgressLabel("short.icc");
    EXPECT_TRUE(waitUntil([] { return !QToolTip::isVisible(); }));
    QToolTip::hideText();
}

TEST(OwnTexts, TheStartUpLanguageChoosesTheirTranslation) {
    QtFrontEnd front;
    const struct {
        const char* language;
        const char* space;
        const char* bytes;
    } cases[] = {
        {"Japanese", "空き容量: %1", "バイト"},
        {" GERMAN ", "Verfügbarer Speicherplatz: %1", "Byte"},
        {"French", "Espace disponible : %1", "octets"},
        {"English", "Space available: %1", "Bytes"},
        {"Klingon", "Space available: %1", "Bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        front.setLanguage(c.language);
        EXPECT_EQ(front.translatedPattern("Space available: %1"), c.space);
        EXPECT_EQ(front.translatedPattern("Bytes"), c.bytes);
        // A text that is not ours to translate comes back as it is.
        EXPECT_EQ(front.translatedPattern("Total size:"), "Total size:");
    }
}

// The program without windows has the windows' translations: the table built from the .ts
// sources says, language by language and text by text, what the .qm files built from them say.
TEST(OwnTexts, TheTableWithoutQtSaysWhatTheWindowsTranslationsSay) {
    QtFrontEnd front;
    TranslatedTexts table;
    int compared = 0;
    for (const char* language : {"Japanese", "German", "French"}) {
        SCOPED_TRACE(language);
        front.setLanguage(language);
        table.setLanguage(language);
        ASSERT_FALSE(table.code().empty());
        for (const TextLanguage& entry : builtInTranslations()) {
            if (entry.code != table.code()) continue;
            EXPECT_FALSE(entry.texts.empty());
            for (const TranslatedText& text : entry.texts) {
                EXPECT_EQ(front.translatedPattern(text.source), text.translation) << text.source;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 0);
}

// Label1 holds the one sentence the user must read: a second line when its text needs one.
TEST(Label1, TakesASecondLineForALongJapaneseTextAndTheControlsUnderItMoveDown) {
    QtFrontEnd front;
    MainWindow* main = front.mainWindow();
    ASSERT_TRUE(front.setFontName(FontTarget::MainInstruction, "Noto Sans CJK JP"));
    ASSERT_TRUE(front.setFontSize(FontTarget::MainInstruction, 9));
    // The line count is that of a Japanese font; a system without one draws other widths.
    if (!QFontMetrics(main->instructionLabel()->font()).inFont(QChar(0x30D7))) {
        GTEST_SKIP() << "no font with Japanese glyphs here (fonts-noto-cjk)";
    }
    ASSERT_TRUE(showAndWait(main));
    const int treeTop = main->tree()->y(), treeBottom = main->tree()->geometry().bottom();
    const QRect label2 = main->websiteLabel()->geometry();

    const QString japanese = QString::fromUtf8(
        "プロファイルをインストールするプリンターの機種を選んで、チェックボックスをオンにしてくださ"
        "い。");
    main->instructionLabel()->setText(japanese);
    EXPECT_FALSE(main->instructionLabel()->isElided())
        << main->instructionLabel()->shownText().toStdString();
    EXPECT_EQ(main->instructionLabel()->linesNeeded(main->instructionLabel()->width()), 2);
    const int extra = main->instructionLabel()->height() - 17;
    EXPECT_GT(extra, 0);
    EXPECT_EQ(main->websiteLabel()->geometry(), label2.translated(0, extra));
    EXPECT_EQ(main->tree()->y(), treeTop + extra);
    EXPECT_EQ(main->tree()->geometry().bottom(), treeBottom);  // the tree gave up the height
    EXPECT_TRUE(main->grab().save(QString(CHROMASET_GUI_ARTIFACT_DIR) + "/label1-two-lines.png"));

    // A text that fits keeps the layout as designed.
    main->instructionLabel()->setText(QString::fromUtf8("プリンターの機種を選んでください。"));
    EXPECT_EQ(main->instructionLabel()->height(), 17);
    EXPECT_EQ(main->websiteLabel()->geometry(), label2);
    EXPECT_EQ(main->tree()->y(), treeTop);
}

TEST(Label1, ALatinTextBreaksOnlyBetweenWordsAndIsNotElidedWhenItHasRoom) {
    QtFrontEnd front;
    MainWindow* main = front.mainWindow();
    ASSERT_TRUE(showAndWait(main));
    const QString text = QStringLiteral(
        "Select your printer model and the papers you print on to install Certified Profiles.");
    main->instructionLabel()->setText(text);
    ElidedLabel* label = main->instructionLabel();
    ASSERT_FALSE(label->isElided()) << label->shownText().toStdString();
    // Where the painter's word wrap ends each line: at a blank, or at the end of the text.
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        const int end = line.textStart() + line.textLength();
        EXPECT_TRUE(end == text.size() || text[end - 1].isSpace())
            << "line " << lines << " ends inside a word at " << end;
        ++lines;
    }
    layout.endLayout();
    EXPECT_EQ(lines, 2);
    EXPECT_LE(lines * label->fontMetrics().lineSpacing() - label->fontMetrics().leading(),
              label->contentsRect().height() + 1);
}

// Run under several screens and scales (see CMakeLists.txt): each window opens fully on the
// screen, centred where it fits, and a main window the screen cannot hold gives its tree up.
TEST(ScreenFit, EveryWindowOpensFullyOnTheScreen) {
    FakeEvents events;
    QtFrontEnd front;
    answerCancelAndNoAsTheCore(events, front, kTexts);
    front.setEvents(&events);
    const QRect area = availableArea();
    SCOPED_TRACE(std::to_string(area.width()) + "x" + std::to_string(area.height()));

    MainWindow* main = front.mainWindow();
    ASSERT_TRUE(showAndWait(main));
    const QSize design(467, 554);  // 7000 x 8310 twips, the rule's first size
    ASSERT_TRUE(waitUntil([&] { return main->size() == design.boundedTo(area.size()); }))
        << main->width() << "x" << main->height();
    const QRect frame = main->frameGeometry();
    EXPECT_TRUE(area.contains(frame));
    EXPECT_LE((frame.center() - area.center()).manhattanLength(), 2);
    // The bottom row is inside the window, under the tree, which takes what is left.
    const QRect body = main->body()->rect();
    for (QWidget* control : std::initializer_list<QWidget*>{
             main->nextButton(), main->cancelButton(), main->resetButton(), main->tree()}) {
        EXPECT_TRUE(body.contains(control->geometry())) << control->objectName().toStdString();
    }
    EXPECT_LT(main->tree()->geometry().bottom(), main->nextButton()->geometry().top());
    EXPECT_GT(main->tree()->height(), 0);

    ProgressWindow* progress = nullptr;
    front.showProgressWindow();
    progress = front.progressWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(progress));
    if (progress->width() <= area.width() && progress->height() <= area.height()) {
        EXPECT_TRUE(area.contains(progress->frameGeometry()));
    }
    QTest::keyClick(progress, Qt::Key_Escape);
    ConfirmationWindow* confirmation = front.confirmationWindow();
    ASSERT_NE(confirmation, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(confirmation));
    EXPECT_TRUE(area.contains(confirmation->frameGeometry()));
}

}  // namespace
}  // namespace chromaset
