// SPDX-License-Identifier: MIT
// What a run finds that earlier runs left or that does not fit: the staging and temporary
// files of runs that were killed (removed before the free space is counted, in every folder
// the run writes into), names as long as the file system takes, and listed names that
// something other than a folder carries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "copy_fixture.h"
#include "core/install/copy_by_lists.h"
#include "core/util/files/file_system.h"
#include "core/util/text/event_log.h"
#include "core/util/text/path_text.h"
#include "platform/files/posix_paths.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

class RecoveryTest : public CopyFixture {
  protected:
    void SetUp() override {
        CopyFixture::SetUp();
        ASSERT_TRUE(openEventLog(root + "/run.log"));
    }
    void TearDown() override {
        openEventLog("");
        CopyFixture::TearDown();
    }
    std::string log() const { return readFile(root + "/run.log"); }
};

// A run killed part-way on a destination with little spare room left a staging folder, its
// lock file and a replacement's temporary file; the next run has room once they are gone.
TEST_F(RecoveryTest, LittleRoomAfterAKillStillInstalls) {
    if (!mountSmallDestination(1024)) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    sourceFile("ICCProfile/ModelA/big.icc", std::string(600 << 10, 'a'));
    setIccList({"ModelA"});
    const std::string staging = dest + "ICCProFile/.chromaset-staging-2147483000-0000abcd-0";
    writeFile(staging + "/big.icc", std::string(450 << 10, 'h'));
    writeFile(dest + "ICCProFile/.chromaset-staging-2147483000-0000abcd.lock", "0\tModelA\n");
    writeFile(dest + "PPD/.chromaset-2147483000-17-0.tmp", std::string(200 << 10, 't'));
    EXPECT_FALSE(runCopy()) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_EQ(resultValue(), "1");
    EXPECT_EQ(readFile(dest + "ICCProFile/ModelA/big.icc").size(), size_t{600 << 10});
    EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
}

TEST_F(RecoveryTest, DeadRunsLeftoversGoFromEveryDestinationFolderLiveOnesStay) {
    sourceFile("ICCProfile/ModelA/a1.icc", "a1");
    setIccList({"ModelA"});
    // A live run: its lock is held, its staging folder and its temporary file stay.
    std::error_code error;
    fs::create_directories(dest + "Density");
    std::unique_ptr<FolderLock> live =
        fileSystem.acquireFolderLock(dest + "Density", ".chromaset-staging-1-cafebabe.lock", error);
    ASSERT_TRUE(live) << error.message();
    writeFile(dest + "Density/.chromaset-staging-1-cafebabe-3/t.trc", "live");
    const std::string liveTemporary =
        fileNameOfPath(posix::replacementTemporaryName(dest + "XML Descriptions"));
    writeFile(dest + "XML Descriptions/" + liveTemporary, "live");
    // Dead runs: staging under the short name and under the older long one, a lock file, and
    // temporary files whose process is gone or whose id another process now has.
    const std::vector<std::string> dead = {
        "ICCProFile/.chromaset-staging-2-00000001-0/a1.icc",
        "ICCProFile/.chromaset-staging-2-00000001.lock",
        "Density/.TrcA.chromaset-staging-3-00000002-4/t1.trc",
        "PPD/.chromaset-staging-2-00000001-1",
        "PPD/.chromaset-2147483000-17-0.tmp",
        "XML Descriptions/.chromaset-" + std::to_string(getpid()) + "-1-2.tmp",
    };
    for (const std::string& entry : dead) writeFile(dest + entry, "dead");
    // Look-alikes stay.
    writeFile(dest + "PPD/.chromaset-notes.tmp", "keep");
    writeFile(dest + "PPD/.chromaset-12-x-1.tmp", "keep");

    EXPECT_FALSE(runCopy());
    std::vector<std::string> left = hiddenEntriesBelow(dest);
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {"PPD/.chromaset-12-x-1.tmp", "PPD/.chromaset-notes.tmp",
                                         "Density/.chromaset-staging-1-cafebabe-3/",
                                         "Density/.chromaset-staging-1-cafebabe.lock",
                                         "XML Descriptions/" + liveTemporary};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    const std::string text = log();
    for (const std::string& entry : dead) {
        const std::string top = entry.substr(0, entry.find('/', entry.find('/') + 1));
        EXPECT_NE(text.find(dest + top), std::string::npos) << "not logged: " << top;
    }
    EXPECT_EQ(readFile(dest + "ICCProFile/ModelA/a1.icc"), "a1");
}

TEST_F(RecoveryTest, NamesAsLongAsTheFileSystemTakesInstall) {
    const std::string ascii(255, 'n');
    std::string accented;
    while (accented.size() + 2 <= 255) accented += "\xC3\xA9";  // é, two bytes
    sourceFile("ICCProfile/" + ascii + "/a.icc", "a");
    sourceFile("ICCProfile/" + accented + "/b.icc", "b");
    sourceFile("density/" + ascii + "/t.trc", "t");
    writeFile(runState->source.ppdDir + std::string(251, 'p') + ".ppd", "p");
    setIccList({ascii, accented});
    setTrcList({ascii});
    EXPECT_FALSE(runCopy()) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_EQ(readFile(dest + "ICCProFile/" + ascii + "/a.icc"), "a");
    EXPECT_EQ(readFile(dest + "ICCProFile/" + accented + "/b.icc"), "b");
    EXPECT_EQ(readFile(dest + "Density/" + ascii + "/t.trc"), "t");
    EXPECT_EQ(readFile(dest + "PPD/" + std::string(251, 'p') + ".ppd"), "p");
    EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
    EXPECT_EQ(resultValue(), "1");
}

TEST_F(RecoveryTest, ListedNameCarriedByNoFolderEndsWithTwoAndNamesIt) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"a file", [](const std::string& at) { writeFile(at, "not a folder"); }},
        {"a dangling link", [](const std::string& at) { fs::create_symlink("nowhere", at); }},
        {"a link to a file",
         [&](const std::string& at) {
             writeFile(root + "/plain", "x");
             fs::create_symlink(root + "/plain", at);
         }},
    };
    sourceFile("ICCProfile/ModelA/a1.icc", "a1");
    sourceFile("ICCProfile/ModelB/b1.icc", "b1");
    setIccList({"ModelA", "ModelB"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dest + "ICCProFile");
        fs::create_directories(dest + "ICCProFile");
        c.make(dest + "ICCProFile/modelb");  // in another letter case
        ui = RecordingUi();
        EXPECT_TRUE(runCopy());
        EXPECT_EQ(resultValue(), "2");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(dest + "ICCProFile/modelb"), std::string::npos)
            << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find("not a folder"), std::string::npos);
        EXPECT_TRUE(fs::is_symlink(dest + "ICCProFile/modelb") ||
                    fs::is_regular_file(dest + "ICCProFile/modelb"));
        EXPECT_EQ(readFile(dest + "ICCProFile/ModelA/a1.icc"), "a1");
        EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
        EXPECT_EQ(log().find("completed by another run"), std::string::npos);
    }
}

}  // namespace
}  // namespace chromaset::test
