// SPDX-License-Identifier: MIT
// Next in tree mode with the real windows: the selection is copied, the main window stays
// usable but for Next while it is, and its Cancel ends the run with "2".
#include <gtest/gtest.h>

#include <filesystem>

#include "core/util/registry/registry_util.h"
#include "tree_window_fixture.h"
#include "ui/message_box.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

using SelectWindowTest = TreeWindowFixture;

TEST_F(SelectWindowTest, NextCopiesTheSetsSelectedWithClicks) {
    bool waited = false;
    EXPECT_TRUE(run([&] {
        waited = true;
        ASSERT_TRUE(front->mainWindow()->isVisible());
        clickPicture("PGloss");
        clickPicture("QSatin");
        EXPECT_EQ(state("PGloss"), CheckState::All);
        EXPECT_EQ(state("P"), CheckState::Some);
        clickNext();
    }));
    EXPECT_TRUE(waited);
    EXPECT_TRUE(exists("target/ICCProFile/P-Gloss/3.icc"));
    EXPECT_TRUE(exists("target/Density/D-Gloss/k.trc"));
    EXPECT_TRUE(exists("target/ICCProFile/Q-Satin/2.icc"));
    EXPECT_EQ(readFile("target/PPD/q.ppd"), "ppd");
    EXPECT_FALSE(exists("target/ICCProFile/P-Matte"));
    EXPECT_TRUE(exists("target/ICCProFile/RGB/srgb.icc"));  // the colour spaces follow
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "1");
    EXPECT_EQ(installer->exitStatus(), 0);
}

// Between two files the main window is usable: its tree toggles (a set switched off before
// the walk reaches it is not copied, one switched on is), Reset works, Next stays disabled.
TEST_F(SelectWindowTest, ATogglePassedDuringTheCopyChangesTheLaterSets) {
    bool checked = false;
    front->script = [&](int call) {
        if (call != 1) return;
        checked = true;
        MainWindow* main = front->mainWindow();
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(main->nextButton()->isEnabled());
        EXPECT_TRUE(main->tree()->isEnabled());
        clickPicture("PMatte");  // off: it comes after the set being copied
        clickPicture("QSatin");  // on
        EXPECT_EQ(state("PMatte"), CheckState::None);
        EXPECT_EQ(state("QSatin"), CheckState::All);
        clickNext();  // disabled: nothing happens
    };
    EXPECT_TRUE(run([&] {
        clickPicture("P");  // Gloss and Matte
        clickNext();
    }));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(exists("target/ICCProFile/P-Gloss/3.icc"));
    EXPECT_FALSE(exists("target/ICCProFile/P-Matte"));
    EXPECT_TRUE(exists("target/ICCProFile/Q-Satin/2.icc"));
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "1");
}

TEST_F(SelectWindowTest, TheMainWindowsCancelDuringTheCopyEndsWithTwo) {
    front->script = [&](int call) {
        if (call == 2) QTest::mouseClick(front->mainWindow()->cancelButton(), Qt::LeftButton);
    };
    EXPECT_TRUE(run([&] {
        clickPicture("root");
        clickNext();
    }));
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
    EXPECT_EQ(installer->exitStatus(), 2);
    EXPECT_EQ(front->calls, 2);  // no file after the cancel
    // The folder being filled went with its staging; nothing half-filled carries its name.
    EXPECT_FALSE(exists("target/ICCProFile/P-Gloss"));
    for (const auto& entry : fs::recursive_directory_iterator(path("target"))) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
    EXPECT_FALSE(exists("target/ICCProFile/RGB"));  // no later step ran
}

// A selection larger than the free space: after the message the user is back in the tree
// with nothing copied and Next enabled, and a selection that fits then installs.
TEST_F(SelectWindowTest, ASelectionLargerThanTheFreeSpaceReturnsToTheTree) {
    const uint64_t size = uint64_t{1} << 40;
    std::error_code error;
    if (fs::space(path("target"), error).available >= size || error)
        GTEST_SKIP() << "too much space";
    fs::resize_file(path("src/ICCProfile/P-Gloss/1.icc"), size, error);
    if (error) GTEST_SKIP() << "no sparse file of 1 TiB here: " << error.message();
    bool back = false;
    EXPECT_TRUE(run([&] {
        MainWindow* main = front->mainWindow();
        clickPicture("PGloss");
        MessageBox::setNextAnswer(QMessageBox::Ok);
        clickNext();
        const std::optional<MessageBox::Shown> shown = MessageBox::takeLastAnswered();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->owner, "frmICCFolder");
        back = main->isVisible();
        EXPECT_TRUE(main->nextButton()->isEnabled());
        EXPECT_EQ(front->progressWindow(), nullptr);
        EXPECT_FALSE(exists("target/ICCProFile"));
        EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
        // The user changes the selection and goes on.
        clickPicture("PGloss");
        clickPicture("QSatin");
        clickNext();
    }));
    EXPECT_TRUE(back);
    EXPECT_FALSE(exists("target/ICCProFile/P-Gloss"));
    EXPECT_TRUE(exists("target/ICCProFile/Q-Satin/2.icc"));
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "1");
    EXPECT_EQ(installer->exitStatus(), 0);
}

}  // namespace
}  // namespace chromaset::test
