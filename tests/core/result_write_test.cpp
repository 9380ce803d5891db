// SPDX-License-Identifier: MIT
// A run that cannot store its result value: the host installer could not learn the outcome,
// so nothing is installed when the first write fails, and a completed installation whose "1"
// cannot be stored ends as a failure. Each case says why.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/startup/end_with_failure.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/util/registry/registry_util.h"
#include "support/core_fixture.h"
#include "support/memory_registry.h"

namespace chromaset::test {
namespace {

struct RefusalCase {
    const char* refused;
    int32_t status;
    const char* reason;   // part of the message
    const char* outcome;  // part of the message
    bool installed;       // the profiles are in place afterwards
    const char* stored;   // the result value the hive holds afterwards
};

class ResultWriteTest : public CoreFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ResultWriteTest, AResultThatCannotBeStoredEndsTheRunAsAFailureAndSaysWhy) {
    const RefusalCase& c = GetParam();
    // The user's hive in memory, refusing to store the result value `refused` with `status`,
    // as a read-only, locked or damaged hive file would.
    auto memory = std::make_unique<MemoryHive>();
    memory->failWhen({MemoryHive::Call::setValue, std::string(layout::kInstallKeyNoSlash),
                      std::string(layout::kResultValue), std::string(c.refused) + '\0', c.status,
                      -1, 0});
    currentUser = std::move(memory);
    runState = std::make_unique<RunState>(Services{Registry{*currentUser, *localMachine}, ui,
                                                   fileSystem, textDecoder, components, machine});
    runState->given.currentFolder = path("cwd");
    makeSource("src");
    writeFile("src/ICCProfile/A/a.icc", "a");
    writeFile("src/XML Descriptions/x.xml", "x");
    setInstallValue("isInstLaunchICC", "2");
    setInstallValue("iccinstallerPath", path("src"));
    setInstallValue("PackageID", "PKG");
    runState->package.id = "PKG";
    setList("INSTALL_ICC_FOLDERNAME", {"A"});
    setList("INSTALL_XML_FILENAME", {"ALL"});
    setInstallValue("ICCInstallerRetValue", "1");  // an earlier run's success
    std::filesystem::create_directories(path("target"));
    runState->given.commandLineText = path("target");

    EXPECT_EQ(runStartupSequence(runState->startupRun()), StepEnd::RunEnded);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& message = ui.messages[0].text;
    EXPECT_NE(message.find("ICCInstallerRetValue cannot be written"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_NE(message.find(c.outcome), std::string::npos) << message;
    EXPECT_NE(runState->record.resultWritten, "1");  // the exit status says failed
    EXPECT_EQ(exists("target/ICCProFile/A/a.icc"), c.installed);
    EXPECT_EQ(exists("target/XML Descriptions/x.xml"), c.installed);
    EXPECT_EQ(installValue("ICCInstallerRetValue"), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ResultWriteTest,
    ::testing::Values(RefusalCase{"2", kRegAccessDenied, "cannot be written, or another process",
                                  "Nothing was installed", false, "1"},
                      RefusalCase{"2", kRegBadDatabase, "damaged", "Nothing was installed", false,
                                  "1"},
                      RefusalCase{"1", kRegDiskFull, "is full", "were installed, but", true, "2"}));

TEST(ResultValueDurability, EachResultWrittenIsSyncedBeforeTheRunGoesOn) {
    MemoryHive hive;
    RunRecord record;
    for (const char* value : {"2", "1"}) {
        const int before = hive.flushes();
        EXPECT_FALSE(writeResultValue(hive, record, value));
        EXPECT_EQ(hive.flushes(), before + 1) << value;
        EXPECT_EQ(record.resultWritten, value);
    }
}

}  // namespace
}  // namespace chromaset::test
