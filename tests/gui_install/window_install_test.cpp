// SPDX-License-Identifier: MIT
// The installer's steps with the real windows: texts from the start-up file on the main
// window, Cancel, and copies under the progress window with clicks landing between files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "core/install/copy_by_lists.h"
#include "core/installer.h"
#include "core/startup/program_end.h"
#include "core/ui/startup_texts.h"
#include "gui_helpers.h"
#include "scripted_front_end.h"
#include "support/core_fixture.h"
#include "support/installer_parts.h"
#include "ui/main_window.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

// Runs the installer's core against real Qt windows and checks what reaches the screen, the stored
// result and the target folder. Calls from the installer go through ScriptedFrontEnd to
// QtFrontEnd, while clicks in the windows go straight from QtFrontEnd to the installer. During a
// copy the two meet in processPendingEvents: the script posts a click, then Qt handles it before
// the next file. SetUp builds this chain and sets by hand what a start-up would have filled in, so
// a copy test only makes folders, lists them and runs the copy.
class WindowInstallTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        frontEnd = std::make_unique<QtFrontEnd>();
        scripted = std::make_unique<ScriptedFrontEnd>(*frontEnd);
        installer =
            std::make_unique<Installer>(Services{Registry{*currentUser, *localMachine}, *scripted,
                                                 fileSystem, textDecoder, components, machine},
                                        runState->given);
        // Set on the real front end, not on the wrapper: ScriptedFrontEnd only forwards the
        // installer's calls, and clicks come from the windows that QtFrontEnd owns.
        frontEnd->setEvents(installer.get());
        // The run taken up after its start-up: the groups it would have made.
        parts = std::make_unique<InstallerParts>(*installer);
        parts->source.root = path("src/");
        parts->source.iccDir = path("src/ICCProfile/");
        parts->source.densityDir = path("src/density/");
        parts->destination.root = path("target/");
        runState->package.id = "PKG";  // the package whose lists setList writes
        parts->package = runState->package;
        parts->source.launchMode = LaunchMode::InstallFromHostSource;
        // The eighth text is the question in the confirmation, followed by its two button texts.
        // The seven before it stay empty but must be there, or the question would move out of its
        // place.
        parts->language.texts = {"", "", "", "", "", "", "", "Really cancel?", "Yes!", "No!"};
    }
    void TearDown() override {
        // Taken down in the reverse of the order they were made, and before the base fixture's own
        // teardown, because the installer was built on that fixture's hives, file system and
        // machine.
        parts.reset();
        installer.reset();
        scripted.reset();
        frontEnd.reset();
        CoreFixture::TearDown();
    }
    // Folders of `files` files each under ICCProfile (or density).
    void makeFolder(const std::string& kind, const std::string& name, int files) {
        for (int i = 1; i <= files; ++i) {
            writeFile("src/" + kind + "/" + name + "/f" + std::to_string(i),
                      std::string(2000, 'x'));
        }
    }
    // Runs the copy; true when the run was ended inside it.
    bool copyEnded() { return iccCopyOnRegList(parts->copyRun()) == StepEnd::RunEnded; }
    // Looks through the application's top-level windows, because confirmationWindow() gives a
    // single pointer and could not show a second window. One that still exists but is hidden does
    // not count.
    int confirmationCount() const {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<ConfirmationWindow*>(widget) && widget->isVisible()) ++count;
        }
        return count;
    }
    bool hiddenEntriesUnder(const std::string& relative) const {
        for (const auto& entry : fs::recursive_directory_iterator(path(relative))) {
            if (entry.path().filename().string().front() == '.') return true;
        }
        return false;
    }

    std::unique_ptr<QtFrontEnd> frontEnd;
    std::unique_ptr<ScriptedFrontEnd> scripted;
    std::unique_ptr<Installer> installer;
    std::unique_ptr<InstallerParts> parts;
};

TEST_F(WindowInstallTest, StartupTextFileFillsTheMainWindow) {
    std::string texts;
    for (int i = 1; i <= 24; ++i) texts += "text " + std::to_string(i) + "\r\n";
    writeFile("src/Install/ICC/ICCData/English ICC Startup.txt", texts);
    EXPECT_EQ(
        loadStartupTexts(parts->services, parts->source.root, "English", parts->language.texts),
        StepEnd::Continue);
    MainWindow* window = frontEnd->mainWindow();
    const auto shown = [window](MainText which) -> QString {
        switch (which) {
            case MainText::Caption:
                return window->windowTitle();
            case MainText::Instruction:
                return window->findChild<QLabel*>("Label1")->text();
            case MainText::WebsiteNote:
                return window->findChild<QLabel*>("Label2")->text();
            case MainText::CertifiedNote:
                return window->findChild<QLabel*>("Label3")->text();
            case MainText::Next:
                return window->findChild<QPushButton*>("Next")->text();
            case MainText::Cancel:
                return window->findChild<QPushButton*>("Cancel")->text();
            case MainText::Reset:
                return window->findChild<QPushButton*>("bReset")->text();
            case MainText::SizeLabel:
                return window->findChild<QLabel*>("lbSize")->text();
        }
        return {};
    };
    int mainTexts = 0;
    for (const StartupLine& line : startupLines()) {
        if (!line.mainText) continue;
        ++mainTexts;
        EXPECT_EQ(shown(*line.mainText), QString("text %1").arg(line.number)) << line.number;
    }
    EXPECT_EQ(mainTexts, 7);
    // The loop takes its expected numbers from startupLines() itself. This check writes one out,
    // so that a changed number in that table is noticed for the Reset button.
    EXPECT_EQ(window->findChild<QPushButton*>("bReset")->text(), "text 15");
}

TEST_F(WindowInstallTest, JapaneseStartupTextShowsAsJapanese) {
    // "プリンター" and "次へ" in code page 932.
    writeFile("src/Install/ICC/ICCData/Japanese ICC Startup.txt",
              "\x83\x76\x83\x8A\x83\x93\x83\x5E\x81\x5B\r\nx\r\nx\r\nx\r\n\x8E\x9F\x82\xD6\r\n");
    // Five lines are enough for the load to go on: the first becomes the window title and the
    // fifth the Next button.
    EXPECT_EQ(
        loadStartupTexts(parts->services, parts->source.root, "Japanese", parts->language.texts),
        StepEnd::Continue);
    MainWindow* window = frontEnd->mainWindow();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("プリンター"));
    EXPECT_EQ(window->findChild<QPushButton*>("Next")->text(), QString::fromUtf8("次へ"));
}

TEST_F(WindowInstallTest, MainCancelWritesTwoAndEnds) {
    MainWindow* window = frontEnd->mainWindow();
    ASSERT_TRUE(showAndWait(window));
    postClick(window->findChild<QPushButton*>("Cancel"));
    frontEnd->runUntilEnded();
    EXPECT_TRUE(frontEnd->ended());
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
    EXPECT_FALSE(window->isVisible());
}

struct PercentCase {
    std::vector<int> iccFolderFiles;
    std::vector<std::string> expected;
};

class PercentWindowTest : public WindowInstallTest,
                          public ::testing::WithParamInterface<PercentCase> {};

TEST_P(PercentWindowTest, PercentLabelAfterEachFile) {
    std::vector<std::string> names;
    for (size_t i = 0; i < GetParam().iccFolderFiles.size(); ++i) {
        names.push_back("Set" + std::to_string(i));
        makeFolder("ICCProfile", names.back(), GetParam().iccFolderFiles[i]);
    }
    setList("INSTALL_ICC_FOLDERNAME", names);
    EXPECT_FALSE(copyEnded());
    EXPECT_EQ(scripted->percents, GetParam().expected);
    EXPECT_EQ(frontEnd->progressWindow(), nullptr);  // closed at the end
}

// The total spans all folders, and the share is cut down, not rounded: the second of 3 files gives
// 66.67 and shows 66%. With 3 and 4 files, the first file of Set1 is the fourth of seven, 57.14,
// and shows 57%, so the count does not start again with a new folder.
INSTANTIATE_TEST_SUITE_P(
    Totals, PercentWindowTest,
    ::testing::Values(PercentCase{{3}, {"33%", "66%", "100%"}},
                      PercentCase{{3, 4}, {"14%", "28%", "42%", "57%", "71%", "85%", "100%"}}));

// Eight files in three folders give the script's call numbers fixed places: 1 to 3 follow the
// files of A, 4 to 6 those of B, 7 and 8 those of D, as ICC folders are copied before density
// folders.
class CancelDuringCopyTest : public WindowInstallTest {
  protected:
    void SetUp() override {
        WindowInstallTest::SetUp();
        makeFolder("ICCProfile", "A", 3);
        makeFolder("ICCProfile", "B", 3);
        makeFolder("density", "D", 2);
        setList("INSTALL_ICC_FOLDERNAME", {"A", "B"});
        setList("INSTALL_TRC_FOLDERNAME", {"D"});
    }
    QPushButton* progressCancel() const { return frontEnd->progressWindow()->cancelButton(); }
};

TEST_F(CancelDuringCopyTest, CancelThenNoLetsTheCopyFinish) {
    bool topmostAfterNo = false;
    scripted->script = [&](int call) {
        // Qt handles the click within the same call that posted it, so the confirmation is already
        // up when call 2 begins.
        if (call == 1) postClick(progressCancel());
        if (call == 2) {
            // A failed ASSERT in a lambda leaves only the lambda: the copy goes on and the script
            // is called again after the next file.
            ASSERT_NE(frontEnd->confirmationWindow(), nullptr);
            EXPECT_EQ(frontEnd->confirmationWindow()->question()->text(), "Really cancel?");
            postClick(frontEnd->confirmationWindow()->noButton());
        }
        // Read while the copy runs, because the progress window is gone once copyEnded returns. No
        // was posted at call 2, so its effect is in place by now.
        if (call == 4) {
            topmostAfterNo =
                frontEnd->progressWindow()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        }
    };
    EXPECT_FALSE(copyEnded());
    EXPECT_TRUE(topmostAfterNo);
    EXPECT_EQ(confirmationCount(), 0);
    EXPECT_EQ(readFile("target/Density/D/f2"), std::string(2000, 'x'));
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "-1");  // nothing written by the copy
}

TEST_F(CancelDuringCopyTest, CancelThenYesKeepsCompletedFoldersAndNothingHalfInstalled) {
    scripted->script = [&](int call) {
        if (call == 3) postClick(progressCancel());  // folder A is complete
        if (call == 4) postClick(frontEnd->confirmationWindow()->yesButton());  // B has 1 file
    };
    EXPECT_TRUE(copyEnded());
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
    EXPECT_EQ(fs::directory_iterator(path("target/ICCProFile/A")) == fs::directory_iterator(),
              false);
    int filesInA = 0;
    for (const auto& entry : fs::directory_iterator(path("target/ICCProFile/A"))) {
        (void)entry;
        ++filesInA;
    }
    EXPECT_EQ(filesInA, 3);
    // One file of B had been copied when Yes took effect, yet no folder B may show: a folder gets
    // its own name only when complete. D was not reached.
    EXPECT_FALSE(exists("target/ICCProFile/B"));
    EXPECT_FALSE(exists("target/Density/D"));
    EXPECT_FALSE(hiddenEntriesUnder("target"));
    EXPECT_EQ(frontEnd->progressWindow(), nullptr);
}

TEST_F(CancelDuringCopyTest, CancelClickedTwiceShowsOneConfirmation) {
    int seen = 0;
    scripted->script = [&](int call) {
        if (call == 1 || call == 2) postClick(progressCancel());
        if (call == 3) {
            // Counted before No is posted, as that click closes the confirmation.
            seen = confirmationCount();
            postClick(frontEnd->confirmationWindow()->noButton());
        }
    };
    EXPECT_FALSE(copyEnded());
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace chromaset::test
