// SPDX-License-Identifier: MIT
// A start without a command line, through the whole start-up sequence: the folder from the
// front end's picker (or the proposal, without one), the package from the target's own
// configuration through the real configuration library, loaded by the real loader.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "core/installer.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/util/registry/registry_util.h"
#include "platform/components/dl_component_loader.h"
#include "scripted_picker.h"
#include "support/core_fixture.h"

namespace chromaset::test {
namespace {

// A front end with a folder picker of the test's.
class PickerUi : public RecordingUi {
  public:
    FolderPicker* picker = nullptr;
    FolderPicker* folderPicker() override { return picker; }
};

class InteractiveStartTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        setenv("CHROMASET_CONFIG_LIBRARY", QUORVEL_LIBRARY, 1);
        makeSource("media");
        writeFile("media/ICCProfile/CMYK/coated.icc", "cmyk");
        writeFile("media/XML Descriptions/photo.xml", "<photo/>");
        writeFile("media/XML Descriptions/other.xml", "<other/>");
        writeFile("app/Program/Pigmenta.dll",
                  "INSTALL_PACKAGEID=PHOTO-2026\n"
                  "INSTALL_ICC_FOLDERNAME=Glossy\n"
                  "INSTALL_TRC_FOLDERNAME=Glossy\n"
                  "INSTALL_XML_FILENAME=photo.xml\n");
        writeFile("app/OutputDrivers/m.qel", "model\tM\n");
        writeFile("media/Install/readme", "");
        runState =
            std::make_unique<RunState>(Services{Registry{*currentUser, *localMachine}, pickerUi,
                                                fileSystem, textDecoder, loader, machine});
        // Started from the installation source's Install folder.
        runState->given.currentFolder = path("media/Install");
    }
    void TearDown() override {
        unsetenv("CHROMASET_CONFIG_LIBRARY");
        CoreFixture::TearDown();
    }

    PickerUi pickerUi;
    DlComponentLoader loader;
    std::vector<std::string> log;
    ScriptedPicker picker{log};
};

TEST_F(InteractiveStartTest, RegistersThePackageRecordsTheFolderAndInstalls) {
    // No host values at all: the proposal is the UserPath of the "-1" package.
    writeRegValue(layout::packageKey("-1"), *currentUser, "UserPath", path("app"));
    EXPECT_TRUE(runStartupToEnd());
    EXPECT_EQ(runState->source.root, path("media/"));
    EXPECT_EQ(runState->destination.root, path("app/"));
    EXPECT_EQ(runState->package.id, "PHOTO-2026");
    const std::string key = layout::packageKey("PHOTO-2026");
    EXPECT_EQ(readRegValue(key, *currentUser, "destPath"), path("app/"));
    EXPECT_EQ(readRegValue(layout::listKey("PHOTO-2026", layout::kIccListName), *currentUser, "1"),
              "Glossy");
    // The lists name no "ALL": installed at once, the XML descriptions the list names and the
    // colour-space folders.
    EXPECT_TRUE(exists("app/XML Descriptions/photo.xml"));
    EXPECT_FALSE(exists("app/XML Descriptions/other.xml"));
    EXPECT_TRUE(exists("app/ICCProFile/CMYK/coated.icc"));
    EXPECT_EQ(result(), "1");
    EXPECT_TRUE(pickerUi.messages.empty());
}

TEST_F(InteractiveStartTest, FrontEndPickerIsAskedWithTheStartUpTexts) {
    pickerUi.picker = &picker;
    picker.answers.push_back({path("app")});
    EXPECT_TRUE(runStartupToEnd());
    ASSERT_GE(log.size(), 5u);
    // Lines 6, 8 and 9 of the fixture's start-up text file ("line N").
    EXPECT_EQ(log[0], "Text1=line 6");
    EXPECT_EQ(log[1], "Text2=line 8");
    EXPECT_EQ(log[2], "Text0=line 9");
    EXPECT_EQ(log[4], "Show");
    EXPECT_EQ(result(), "1");
    // The main window was hidden for the picker and shown once the package was registered.
    ASSERT_GE(pickerUi.calls.size(), 2u);
    EXPECT_EQ(pickerUi.calls[0], "main hidden");
    EXPECT_EQ(pickerUi.calls[1], "main shown");
}

TEST_F(InteractiveStartTest, WithoutAPickerARefusedFolderEndsAsACancel) {
    writeFile("plain/readme", "");
    writeRegValue(layout::packageKey("-1"), *currentUser, "UserPath", path("plain"));
    EXPECT_TRUE(runStartupToEnd());
    ASSERT_EQ(pickerUi.messages.size(), 1u);
    EXPECT_EQ(pickerUi.messages[0].text,
              path("plain/") + runState->language.texts.invalidFolderMessage);
    EXPECT_EQ(result(), "2");
    // A cancel into a folder that is no installation writes nothing there.
    EXPECT_FALSE(exists("plain/ICCProFile"));
}

TEST_F(InteractiveStartTest, ConfigurationLibraryThatCannotBeLoadedEndsTheRunWithTwo) {
    setenv("CHROMASET_CONFIG_LIBRARY", path("missing/libquorvel.so").c_str(), 1);
    writeRegValue(layout::packageKey("-1"), *currentUser, "UserPath", path("app"));
    EXPECT_TRUE(runStartupToEnd());
    ASSERT_EQ(pickerUi.messages.size(), 1u);
    EXPECT_NE(pickerUi.messages[0].text.find(path("missing/libquorvel.so")), std::string::npos);
    EXPECT_EQ(result(), "2");
    EXPECT_FALSE(exists("app/XML Descriptions"));
}

}  // namespace
}  // namespace chromaset::test
