// SPDX-License-Identifier: MIT
// The start-up sequence in tree mode: both lists "ALL" build the model tree from our model
// library, show the main window and wait for the user; the unattended way on is Next.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "core/startup/program_end.h"
#include "core/startup/startup_sequence.h"
#include "platform/components/dl_component_loader.h"
#include "support/core_fixture.h"

namespace chromaset {
namespace {

// Waits for the user by pressing nothing, as a window would until a handler ends the run.
class WaitingUi : public test::RecordingUi {
  public:
    int waits = 0;
    std::function<void()> onWait;
    void waitForUser() override {
        ++waits;
        calls.push_back("wait for the user");
        if (onWait) onWait();
    }
};

class TreeStartup : public test::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        setenv("CHROMASET_MODEL_LIBRARY", QELINFO_LIBRARY, 1);
        runState = std::make_unique<test::RunState>(Services{Registry{*currentUser, *localMachine},
                                                             waiting, fileSystem, textDecoder,
                                                             loader, machine});
        runState->given.currentFolder = root;
        makeSource("src");
        // Line 16 of the start-up texts is the size label's prefix, line 19 the root's text.
        writeFile("src/Install/ICC/ICCData/iccsize.txt", "P1 Gloss=1500000\r\n");
        writeFile("target/OutputDrivers/p1.qel", "model\tP1\nset\tGloss\tP1 Gloss\tD1\n");
        writeFile("target/Program/Pigmenta.dll", "");
        setInstallValue("isInstLaunchICC", "2");
        setInstallValue("iccinstallerPath", path("src"));
        setInstallValue("PackageID", "PKG");
        setInstallValue("SelectedLanguage", "English");
        runState->given.commandLineText = path("target");
        runState->package.id = "PKG";
        setList("INSTALL_ICC_FOLDERNAME", {"ALL"});
        setList("INSTALL_TRC_FOLDERNAME", {"all"});
    }
    void TearDown() override {
        unsetenv("CHROMASET_MODEL_LIBRARY");
        CoreFixture::TearDown();
    }

    WaitingUi waiting;
    DlComponentLoader loader;
};

TEST_F(TreeStartup, BothListsAllBuildTheTreeShowTheWindowAndWait) {
    waiting.onWait = [&] {
        ASSERT_TRUE(runState->modelTree);
        const CheckTree& tree = runState->modelTree->tree;
        EXPECT_EQ(tree.text(tree.nodeByKey("root")), "line 19");
        EXPECT_EQ(tree.state(tree.nodeByKey("P1Gloss")), CheckState::None);
        EXPECT_EQ(waiting.mainText(MainText::SizeLabel), "line 160 Bytes");
        EXPECT_TRUE(waiting.mainVisible);
    };
    EXPECT_TRUE(runStartupToEnd());
    EXPECT_EQ(waiting.waits, 1);
    ASSERT_GE(waiting.calls.size(), 2u);
    EXPECT_EQ(waiting.calls[waiting.calls.size() - 2], "main shown");
    EXPECT_EQ(waiting.calls.back(), "wait for the user");
    EXPECT_TRUE(waiting.messages.empty());
    // Nobody ended the run successfully while it waited.
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
}

TEST_F(TreeStartup, AMissingModelLibraryEndsWithTheEmptyListMessage) {
    setenv("CHROMASET_MODEL_LIBRARY", path("nowhere/libqelinfo.so").c_str(), 1);
    EXPECT_TRUE(runStartupToEnd());
    EXPECT_EQ(waiting.waits, 0);
    ASSERT_EQ(waiting.messages.size(), 1u);
    EXPECT_EQ(waiting.messages[0].text, "qel info list is empty");
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
}

}  // namespace
}  // namespace chromaset
