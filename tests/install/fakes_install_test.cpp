// SPDX-License-Identifier: MIT
// Whole installations on the in-memory fakes (file system, registry, log), for what the
// files alone do not show: a source name that clashes with another in letter case on the
// destination, and a colour-space folder that is installed already.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/captured_log.h"
#include "support/memory_run.h"

namespace chromaset::test {
namespace {

constexpr const char* kPackage = "PKG";

class FakesInstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        run.makeSource("/src/");
        run.files->addFolder("/target");
        run.files->addFolder("/cwd");
        run.setInstallValue(layout::kLaunchModeValue, "2");
        run.setInstallValue(layout::kSourcePathValue, "/src/");
        run.setInstallValue(layout::kPackageIdValue, kPackage);
        run.setInstallValue(layout::kLanguageValue, "English");
        run.setList(kPackage, layout::kIccListName, {"ModelA"});
        run.setList(kPackage, layout::kTrcListName, {});
    }
    // Runs the installation into /target; true when it ended the program as it should.
    bool install() {
        auto runState = run.newState("/target");
        return run.runStartup(*runState);
    }
    // The lines of the log that contain `part`.
    std::vector<std::string> logLinesWith(const std::string& part) const {
        std::vector<std::string> lines;
        const std::string text = log.text();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            if (line.find(part) != std::string::npos) lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    MemoryRun run;
    CapturedLog log;
};

// Two source files whose names differ only in letter case meet one name on a destination
// that compares names without regard to case: the second is passed over with a line in the
// log, and the run completes.
TEST_F(FakesInstallTest, ASourceNameThatDiffersOnlyInCaseIsPassedOverNotAFailure) {
    run.files->addFile("/src/ICCProfile/ModelA/A.icc", "upper");
    run.files->addFile("/src/ICCProfile/ModelA/a.icc", "lower");
    run.files->addFile("/src/ICCProfile/ModelA/b.icc", "b");
    // The destination refuses the second name as taken, as a case-insensitive disk does.
    run.files->failWhen(MemoryFileSystem::Call::copy, "ModelA/a.icc", std::errc::file_exists);
    ASSERT_TRUE(install());
    EXPECT_EQ(run.result(), "1");
    EXPECT_TRUE(run.ui.messages.empty()) << run.ui.messages[0].text;
    EXPECT_EQ(run.files->entriesBelow("/target/ICCProFile/ModelA"),
              (std::vector<std::string>{"A.icc", "b.icc"}));
    EXPECT_EQ(run.files->contentOf("/target/ICCProFile/ModelA/A.icc"), "upper");
    EXPECT_EQ(logLinesWith("differs only in letter case").size(), 1u) << log.text();
}

// A colour-space folder installed already is left as it is: nothing is staged or copied for
// it, and the log says only that it was left alone (its files would look the same after a
// second copy; the log would not).
TEST_F(FakesInstallTest, AnInstalledColourSpaceFolderIsNotCopiedAgain) {
    run.files->addFile("/src/ICCProfile/ModelA/a.icc", "a");
    for (const char* space : {"RGB", "CMYK", "Gray"}) {
        run.files->addFile(std::string("/src/ICCProfile/") + space + "/" + space + ".icc", space);
    }
    run.files->addFile("/target/ICCProFile/RGB/RGB.icc", "installed");
    ASSERT_TRUE(install());
    EXPECT_EQ(run.result(), "1");
    EXPECT_EQ(run.files->contentOf("/target/ICCProFile/RGB/RGB.icc"), "installed");
    EXPECT_EQ(run.files->contentOf("/target/ICCProFile/CMYK/CMYK.icc"), "CMYK");
    EXPECT_EQ(run.files->contentOf("/target/ICCProFile/Gray/Gray.icc"), "Gray");
    const std::vector<std::string> rgb = logLinesWith("/RGB");
    ASSERT_EQ(rgb.size(), 1u) << log.text();
    EXPECT_NE(rgb[0].find(" skip: /target/ICCProFile/RGB: installed already"), std::string::npos)
        << rgb[0];
    EXPECT_EQ(logLinesWith("/target/ICCProFile/CMYK").size(), 2u) << log.text();  // copy, folder
    for (const std::string& change : run.files->made()) {
        EXPECT_EQ(change.find("RGB"), std::string::npos) << change;
    }
}

}  // namespace
}  // namespace chromaset::test
