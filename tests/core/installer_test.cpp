// SPDX-License-Identifier: MIT
#include "core/installer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/startup/program_end.h"
#include "support/core_fixture.h"

namespace chromaset::test {
namespace {

// A front end whose main window fails the first time a text is put on it.
class FailingUi : public RecordingUi {
  public:
    void setMainText(MainText, const std::string&) override {
        throw std::runtime_error("the window went away");
    }
};

class InstallerTest : public CoreFixture {};

TEST_F(InstallerTest, AnErrorNoStepHandlesEndsAsAFailureWithTheErrorShown) {
    FailingUi failing;
    // A copy, so the command line set here does not reach the fixture's own run state; the
    // Installer gets this copy and a Services built round the failing front end.
    GivenValues given = runState->given;
    given.commandLineText = path("target");
    makeSource("src");
    setInstallValue("isInstLaunchICC", "1");
    setInstallValue("iccinstallerPath", path("src"));
    Installer installer(Services{Registry{*currentUser, *localMachine}, failing, fileSystem,
                                 textDecoder, components, machine},
                        given);
    EXPECT_EQ(installer.load(), StepEnd::RunEnded);
    // The size is asserted, not just expected, because the next line reads the first message and
    // an empty vector has none.
    ASSERT_EQ(failing.messages.size(), 1u);
    EXPECT_EQ(failing.messages[0].text, "Unexpected error: the window went away");
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
    EXPECT_EQ(installer.exitStatus(), 2);
}

TEST_F(InstallerTest, MainCancelWritesTwoAndEnds) {
    Installer installer(runState->services, runState->given);
    // load() is not called first, so the click has to end the run and give exit status 2 without
    // anything start-up would have set.
    EXPECT_EQ(installer.mainCancelClicked(), StepEnd::RunEnded);
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
    EXPECT_FALSE(ui.mainVisible);
    EXPECT_EQ(installer.exitStatus(), 2);
}

}  // namespace
}  // namespace chromaset::test
