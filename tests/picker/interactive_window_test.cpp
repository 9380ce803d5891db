// SPDX-License-Identifier: MIT
// Interactive mode in the Qt front end: the start-up sequence asks through the real picker
// dialog and message boxes, answered with real keys and clicks as a person would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/util/registry/registry_util.h"
#include "platform/components/dl_component_loader.h"
#include "support/core_fixture.h"
#include "ui/folder_picker.h"
#include "ui/qt_front_end.h"

namespace chromaset::test {
namespace {

// Steps a person takes, each once its window is up, run from inside the modal loops.
class Person {
  public:
    // `ready` is asked repeatedly until it holds, so it must be cheap to repeat, while `act` runs
    // once.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Steps run strictly in the order queued: one whose window has not come yet holds back those
    // behind it.
    void then(std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(ready), std::move(act)});
    }
    // Must run before the call that blocks in a modal loop, since the loop's own event processing
    // is what makes the timer tick.
    void start() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // At most one step is taken per tick, and an empty queue just lets the tick pass.
            if (steps_.empty() || !steps_.front().ready()) return;
            // The step is moved out and popped before it acts, so the closure that is running no
            // longer lives in the queue.
            Step step = std::move(steps_.front());
            steps_.pop_front();
            step.act();
        });
        timer_.start();
    }
    // Checked after a run: a step still queued means that an expected window never appeared.
    bool done() const { return steps_.empty(); }

  private:
    std::deque<Step> steps_;
    QTimer timer_;
};

// A picture that cannot be saved, for example because the artifact folder is missing, fails the
// test but does not stop it.
void saveShot(QWidget& window, const char* name) {
    const QDir artifacts(QStringLiteral(CHROMASET_PICKER_ARTIFACT_DIR));
    EXPECT_TRUE(window.grab().save(artifacts.filePath(QString::fromLatin1(name))));
}

class InteractiveWindowTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        setenv("CHROMASET_CONFIG_LIBRARY", QUORVEL_LIBRARY, 1);
        makeSource("media");
        writeFile("media/Install/readme", "");
        // Only `app` gets this file. The tests later look up its PHOTO-2026 and Glossy in the
        // registry.
        writeFile("app/Program/Pigmenta.dll",
                  "INSTALL_PACKAGEID=PHOTO-2026\nINSTALL_ICC_FOLDERNAME=Glossy\n"
                  "INSTALL_TRC_FOLDERNAME=Glossy\n");
        writeFile("app/OutputDrivers/m.qel", "model\tM\n");
        writeFile("half/OutputDrivers/m.qel", "model\tM\n");  // no configuration file
        front = std::make_unique<QtFrontEnd>();
        runState =
            std::make_unique<RunState>(Services{Registry{*currentUser, *localMachine}, *front,
                                                fileSystem, textDecoder, loader, machine});
        runState->given.currentFolder = path("media/Install");
    }
    void TearDown() override {
        // `runState` is inherited, so left alone it would outlive `front` and `loader`, which it
        // was built on: derived members are destroyed before base ones. Hence it goes first,
        // explicitly.
        runState.reset();
        front.reset();
        unsetenv("CHROMASET_CONFIG_LIBRARY");
        CoreFixture::TearDown();
    }
    void propose(const std::string& relative) {
        writeRegValue(layout::packageKey("-1"), *currentUser, "UserPath", path(relative));
    }
    bool run() {
        person.start();
        return runStartupToEnd();
    }
    // Serves both as a step's condition, null meaning not yet, and as access to the dialog.
    // Waiting for exposure processes events, so a call can take a while.
    FolderPickerDialog* picker() const {
        FolderPickerDialog* dialog = front->pickerDialog();
        return dialog && dialog->isVisible() && QTest::qWaitForWindowExposed(dialog) ? dialog
                                                                                     : nullptr;
    }
    // The cast gives null both when no modal widget is up and when the active one is of another
    // class, so a modal picker is not mistaken for a message.
    static QMessageBox* messageBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() ? box : nullptr;
    }

    DlComponentLoader loader;
    std::unique_ptr<QtFrontEnd> front;
    Person person;
};

TEST_F(InteractiveWindowTest, RefusedFolderIsShownThenTheMessageThenThePickerAgainOnIt) {
    propose("half");
    std::vector<QString> seen;
    person.then([&] { return picker(); },
                [&] {
                    // The text is read before Return is pressed, while the dialog is still up.
                    seen.push_back("picker at " + picker()->pathField()->text());
                    QTest::keyClick(picker()->pathField(), Qt::Key_Return);
                });
    person.then([&] { return messageBox(); },
                [&] {
                    QMessageBox* box = messageBox();
                    seen.push_back(box->windowTitle() + ": " + box->text());
                    saveShot(*box, "picker-refusal.png");
                    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                });
    person.then([&] { return picker(); },
                [&] {
                    FolderPickerDialog* dialog = picker();
                    seen.push_back("picker at " + dialog->pathField()->text());
                    saveShot(*dialog, "picker-again.png");
                    // With everything selected, the typed path replaces the refused one instead of
                    // being added to it.
                    dialog->pathField()->selectAll();
                    QTest::keyClicks(dialog->pathField(), QString::fromStdString(path("app")));
                    // Typing can open the completer's list, and an open list could take the Return
                    // meant for the dialog.
                    dialog->pathField()->completer()->popup()->hide();
                    QTest::keyClick(dialog->pathField(), Qt::Key_Return);
                });
    EXPECT_TRUE(run());
    EXPECT_TRUE(person.done());
    const QString half = QString::fromStdString(path("half"));
    // Asserted, not just expected, because the lines below index all three entries.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "picker at " + half);
    EXPECT_EQ(seen[1], "Chromaset: " + half + "/" +
                           QString::fromStdString(runState->language.texts.invalidFolderMessage));
    // The proposal had no trailing slash, but the refused folder comes back with one; the accepted
    // root ends in one too.
    EXPECT_EQ(seen[2], "picker at " + half + "/");
    EXPECT_EQ(runState->destination.root, path("app/"));
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "1");
}

TEST_F(InteractiveWindowTest, CancelEndsWithTwo) {
    propose("app");
    person.then([&] { return picker(); },
                [&] { QTest::keyClick(picker()->pathField(), Qt::Key_Escape); });
    // Cancelling still counts as a proper end of the run; only the result value, "2" instead of
    // "1", tells the two apart.
    EXPECT_TRUE(run());
    EXPECT_TRUE(person.done());
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
    EXPECT_FALSE(front->mainWindow()->isVisible());
    // The package was never asked for, so nothing was registered.
    EXPECT_EQ(
        readRegValue(layout::listKey("PHOTO-2026", layout::kIccListName), *currentUser, "NUM"),
        "-1");
}

TEST_F(InteractiveWindowTest, MainWindowIsHiddenWhilePickingAndShownOnceRegistered) {
    propose("app");
    // Starts as true so that the check below fails if the step never ran.
    bool mainVisibleWhilePicking = true;
    person.then([&] { return picker(); },
                [&] {
                    mainVisibleWhilePicking = front->mainWindow()->isVisible();
                    // OK is clicked without touching the path, so the proposed `app` is what gets
                    // accepted.
                    QTest::mouseClick(picker()->okButton(), Qt::LeftButton);
                });
    EXPECT_TRUE(run());
    EXPECT_FALSE(mainVisibleWhilePicking);
    EXPECT_EQ(readRegValue(layout::listKey("PHOTO-2026", layout::kIccListName), *currentUser, "1"),
              "Glossy");
}

}  // namespace
}  // namespace chromaset::test
