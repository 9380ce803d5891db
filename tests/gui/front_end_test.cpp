// SPDX-License-Identifier: MIT
// The front end's services: message boxes, the stacking order, fonts and the wait window,
// and what a handler's failure does to the run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTimer>
#include <stdexcept>

#include "core/startup/program_end.h"
#include "gui_helpers.h"
#include "ui/message_box.h"
#include "ui/qt_front_end.h"

namespace chromaset {
namespace {

using test::FakeEvents;

// A style whose dialog buttons show pictures, as some desktops' do.
class PicturedButtonsStyle : public QProxyStyle {
  public:
    // Answers just the one hint itself and leaves the rest to the base style, so the dialog
    // buttons differ from the normal look in their pictures alone.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

TEST(FrontEndMessage, ShowsTextAndTitleWithOkAloneAndNoIcon) {
    QStyle* before = QApplication::style();
    // The name is copied out first because setStyle deletes the application's previous style; the
    // old pointer could not be used to restore it at the end.
    const QString beforeName = before->name();
    QApplication::setStyle(new PicturedButtonsStyle);
    QtFrontEnd front;
    // The answer has to be in place before showMessage, which does not return until its box is
    // answered.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    EXPECT_EQ(front.showMessage("Der Ordner \"/opt/app\" fehlt.\nプリンター", "Chromaset"),
              StepEnd::Continue);
    const std::optional<MessageBox::Shown> seen = MessageBox::takeLastAnswered();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, "Chromaset");
    EXPECT_EQ(seen->text, QString::fromUtf8("Der Ordner \"/opt/app\" fehlt.\nプリンター"));
    EXPECT_EQ(seen->icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen->buttons, 1);
    // With the pictured style installed, a box that followed the style would have pictures here,
    // so this shows that the message box overrides the hint.
    EXPECT_FALSE(seen->buttonPictures);
    EXPECT_FALSE(front.ended());
    QApplication::setStyle(beforeName);
}

// The exception leaves the handler inside the event loop. The front end turns its what() text into
// a message box, ends the run and hides the main window, so runUntilEnded returns normally to the
// test.
TEST(FrontEndMessage, FailingHandlerIsShownAndEndsTheRun) {
    QtFrontEnd front;
    FakeEvents events;
    events.onNext = []() -> StepEnd { throw std::runtime_error("cannot read the model list"); };
    front.setEvents(&events);
    front.setMainWindowVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front.mainWindow()));

    MessageBox::setNextAnswer(QMessageBox::Ok);
    // Queued, not clicked at once, so the handler throws inside runUntilEnded rather than in the
    // test body.
    test::postClick(front.mainWindow()->nextButton());
    front.runUntilEnded();
    const std::optional<MessageBox::Shown> seen = MessageBox::takeLastAnswered();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->text, "cannot read the model list");
    EXPECT_EQ(seen->title, "Chromaset");
    EXPECT_TRUE(front.ended());
    EXPECT_FALSE(front.mainWindow()->isVisible());
}

// showMessage runs an event loop of its own, and the run can end inside it. The caller then has to
// get RunEnded instead of Continue, so that it stops its own work too.
TEST(FrontEndMessage, ARunEndedWhileAMessageIsOpenEndsTheCaller) {
    QtFrontEnd front;
    FakeEvents events;
    events.onProgressCancel = [] { return StepEnd::RunEnded; };
    front.setEvents(&events);
    front.showProgressWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front.progressWindow()));
    // A click on the modeless progress window while the message waits for its answer.
    QPointer<QPushButton> cancel = front.progressWindow()->cancelButton();
    // No answer is set in advance, so the box stays open until this click arrives 50 ms later. The
    // button is the timer's context object, so nothing fires if it has been destroyed by then.
    QTimer::singleShot(50, cancel, [cancel] { cancel->click(); });
    EXPECT_EQ(front.showMessage("Copying", "Chromaset"), StepEnd::RunEnded);
    EXPECT_EQ(events.progressCancel, 1);
    EXPECT_TRUE(front.ended());
    // Ending the run also takes the progress window away, which is why the test holds its button
    // through a QPointer.
    EXPECT_EQ(front.progressWindow(), nullptr);
}

TEST(FrontEndTopmost, ModesOnEachWindow) {
    QtFrontEnd front;
    front.showProgressWindow();
    front.showConfirmation({"?", "Yes", "No"});
    front.setMainWindowVisible(true);
    struct Case {
        WindowId window;
        int16_t mode;
        bool topmostAfter;
    };
    // Mode 0 keeps the band a window is in; mode -1 moves it into the topmost band.
    const Case cases[] = {
        {WindowId::Main, kTopOfBand, false},        {WindowId::Progress, kTopOfBand, false},
        {WindowId::Progress, kTopmostBand, true},   {WindowId::Progress, kTopOfBand, true},
        {WindowId::Main, kTopmostBand, true},       {WindowId::Confirmation, kTopmostBand, true},
        {WindowId::Confirmation, kTopOfBand, true},
    };
    for (const Case& c : cases) {
        QWidget* window = front.mainWindow();
        if (c.window == WindowId::Progress) window = front.progressWindow();
        if (c.window == WindowId::Confirmation) window = front.confirmationWindow();
        // The call returns 1 when the window exists and 0 when it does not; the next test covers
        // the 0.
        EXPECT_EQ(front.setWindowTopmost(c.window, c.mode), 1);
        EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.topmostAfter)
            << static_cast<int>(c.window) << " " << c.mode;
        // Qt hides a widget when its window flags are changed, so a mode change has to leave a
        // visible window shown again.
        EXPECT_TRUE(window->isVisible()) << static_cast<int>(c.window) << " " << c.mode;
    }
}

// The topmost flag can be set on a hidden main window without showing it. The progress and
// confirmation windows do not exist until they are first shown, so for them the call returns 0.
TEST(FrontEndTopmost, HiddenMainWindowStaysHiddenAndMissingWindowsFail) {
    QtFrontEnd front;
    EXPECT_EQ(front.setWindowTopmost(WindowId::Main, kTopOfBand), 1);
    EXPECT_FALSE(front.mainWindow()->isVisible());
    EXPECT_EQ(front.setWindowTopmost(WindowId::Main, kTopmostBand), 1);
    EXPECT_FALSE(front.mainWindow()->isVisible());
    EXPECT_TRUE(front.mainWindow()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(front.setWindowTopmost(WindowId::Progress, kTopOfBand), 0);
    EXPECT_EQ(front.setWindowTopmost(WindowId::Confirmation, kTopmostBand), 0);
}

TEST(FrontEndWaitWindow, DefinedWithItsTextsNeverShownAndAnswersEsc) {
    QtFrontEnd front;
    WaitWindow* wait = front.waitWindow();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->objectName(), "waiticcCopy");
    EXPECT_EQ(wait->windowTitle(), "Icc Installer");
    EXPECT_EQ(wait->loadingLabel()->text(), "Loading ICC Profiles, Please wait...");
    EXPECT_EQ(wait->copyingLabel()->text(), "Copying ICC folder");
    EXPECT_EQ(wait->cancelButton()->text(), "Cancel");
    // The window type is a value within the masked bits, not a single flag, so it is compared
    // whole after masking.
    EXPECT_EQ(wait->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(wait->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(wait->isVisible());

    // Nothing shows it; a test can, to check that Esc answers like its Cancel button.
    QSignalSpy rejected(wait, &QDialog::rejected);
    ASSERT_TRUE(test::showAndWait(wait));
    QTest::keyClick(wait, Qt::Key_Escape);
    // The spy counts over the whole test: Esc makes it 1, and the Cancel click after the second
    // showing makes it 2.
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(wait->isVisible());
    ASSERT_TRUE(test::showAndWait(wait));
    QTest::mouseClick(wait->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(rejected.count(), 2);
}

TEST(FrontEndFont, NamesAndSizesGoToTheirTargetsAndCancelAndTheTreeKeepTheirOwn) {
    QtFrontEnd front;
    MainWindow* main = front.mainWindow();
    // Both fonts are recorded before any change. Qt children without a font of their own inherit
    // their parent's, so setting the main window's font would reach Cancel and the tree if they
    // did not hold their own.
    const QFont cancelBefore = main->cancelButton()->font();
    const QFont treeBefore = main->tree()->font();
    // Confirmation is left out because it gets a size but no name below. The loop runs before any
    // confirmation window exists, so the front end has to remember the choice and apply it when
    // one is made.
    const std::vector<FontTarget> named = {
        FontTarget::MainWindow,      FontTarget::MainInstruction,
        FontTarget::MainWebsiteNote, FontTarget::MainCertifiedNote,
        FontTarget::MainNext,        FontTarget::MainReset,
        FontTarget::MainSizeLabel,   FontTarget::ConfirmationMessage,
        FontTarget::ConfirmationNo,  FontTarget::ConfirmationYes,
        FontTarget::WaitWindow,      FontTarget::WaitLoading,
        FontTarget::WaitCopying,     FontTarget::WaitCancel};
    for (FontTarget target : named) {
        EXPECT_TRUE(front.setFontName(target, "Noto Sans CJK JP"));
        EXPECT_TRUE(front.setFontSize(target, 10.5));
    }
    EXPECT_TRUE(front.setFontSize(FontTarget::Confirmation, 10.5));
    // Refused: no name at all, a size of 0 or below. Neither changes anything.
    EXPECT_FALSE(front.setFontName(FontTarget::MainInstruction, ""));
    // The instruction label is checked for the chosen name and 10.5 points in the loop below,
    // after these refusals, which proves that they left it as it was.
    EXPECT_FALSE(front.setFontSize(FontTarget::MainInstruction, 0));
    EXPECT_FALSE(front.setFontSize(FontTarget::MainInstruction, -3));
    // A name the system lacks is matched to a font it has; no failure.
    EXPECT_TRUE(front.setFontName(FontTarget::WaitCopying, "A Font Nobody Has"));

    for (int round = 0; round < 2; ++round) {  // a confirmation made again keeps the choice
        front.showConfirmation({"?", "Yes", "No"});
        ConfirmationWindow* confirmation = front.confirmationWindow();
        // The main window and the copying label are not in this list. The first is checked after
        // the loop, the second separately because its name was changed once more.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 main->instructionLabel(), main->websiteLabel(), main->certifiedLabel(),
                 main->sizeLabel(), main->nextButton(), main->resetButton(),
                 confirmation->question(), confirmation->yesButton(), confirmation->noButton(),
                 front.waitWindow(), front.waitWindow()->loadingLabel(),
                 front.waitWindow()->cancelButton()}) {
            // QFont::family returns the name asked for, not the font matched to it, so this holds
            // on a system without that font. The same goes for the made-up name below.
            EXPECT_EQ(control->font().family(), "Noto Sans CJK JP")
                << control->objectName().toStdString();
            EXPECT_DOUBLE_EQ(control->font().pointSizeF(), 10.5)
                << control->objectName().toStdString();
        }
        EXPECT_EQ(front.waitWindow()->copyingLabel()->font().family(), "A Font Nobody Has");
        // The confirmation's own font keeps its name; only its size changed.
        EXPECT_NE(confirmation->font().family(), "Noto Sans CJK JP");
        EXPECT_DOUBLE_EQ(confirmation->font().pointSizeF(), 10.5);
        front.closeConfirmation();
        // Delivers pending deferred deletions now, since no event loop runs between the rounds;
        // the second round then starts with a new confirmation.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(main->font().family(), "Noto Sans CJK JP");
    EXPECT_EQ(main->cancelButton()->font().family(), cancelBefore.family());
    EXPECT_DOUBLE_EQ(main->cancelButton()->font().pointSizeF(), cancelBefore.pointSizeF());
    EXPECT_EQ(main->tree()->font().family(), treeBefore.family());
    EXPECT_DOUBLE_EQ(main->tree()->font().pointSizeF(), treeBefore.pointSizeF());
    // The progress window keeps its fixed texts in the standard font.
    front.showProgressWindow();
    EXPECT_NE(front.progressWindow()->pathLabel()->font().family(), "Noto Sans CJK JP");
}

}  // namespace
}  // namespace chromaset
