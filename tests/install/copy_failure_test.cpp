// SPDX-License-Identifier: MIT
// How the copy ends when it cannot go on: too little free space, a destination that cannot
// be written, a source file that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>

#include "copy_fixture.h"
#include "core/install/copy_by_lists.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

class CopyFailureTest : public CopyFixture {
  protected:
    bool messageHas(const std::string& part) const {
        return ui.messages.size() == 1 && ui.messages[0].text.find(part) != std::string::npos;
    }
};

TEST_F(CopyFailureTest, TooLittleFreeSpaceCopiesNothing) {
    if (!mountSmallDestination(512)) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    sourceFile("ICCProfile/ModelA/big.icc", std::string(3 << 20, 'x'));
    sourceFile("ICCProfile/ModelA/small.icc", "s");
    setIccList({"ModelA"});
    EXPECT_TRUE(runCopy());
    EXPECT_EQ(resultValue(), "2");
    ASSERT_EQ(ui.messages.size(), 1u);
    // In the size label's units: decimal, two decimals (3 MiB and one block; 512 KiB).
    EXPECT_NE(ui.messages[0].text.find("3.15 MB are needed, 524.29 KB are free"), std::string::npos)
        << ui.messages[0].text;
    EXPECT_FALSE(ui.called("progress shown"));
    EXPECT_EQ(contentOf(dest), FolderContent{});
}

TEST_F(CopyFailureTest, DestinationThatCannotBeWrittenNamesTheFolderAndTheReason) {
    sourceFile("ICCProfile/ModelA/a1.icc", "a1");
    setIccList({"ModelA"});
    writeFile(dest + "ICCProFile", "a file where the folder belongs");
    EXPECT_TRUE(runCopy());
    EXPECT_EQ(resultValue(), "2");
    EXPECT_TRUE(messageHas(dest + "ICCProFile/ModelA")) << ui.messages.at(0).text;
    EXPECT_TRUE(messageHas("Not a directory")) << ui.messages.at(0).text;
    EXPECT_EQ(readFile(dest + "ICCProFile"), "a file where the folder belongs");
}

TEST_F(CopyFailureTest, FileThatCannotBeCopiedNamesItAndKeepsCompleteFolders) {
    sourceFile("ICCProfile/ModelA/a1.icc", "a1");
    sourceFile("ICCProfile/ModelB/b1.icc", "b1");
    sourceFile("ICCProfile/ModelB/b2.icc", "b2");
    setIccList({"ModelA", "ModelB"});
    // The next file vanishes between two files.
    ui.onPendingEvents = [&](int call) {
        if (call == 2) fs::remove(source + "ICCProfile/ModelB/b2.icc");
    };
    EXPECT_TRUE(runCopy());
    EXPECT_EQ(resultValue(), "2");
    EXPECT_TRUE(messageHas(source + "ICCProfile/ModelB/b2.icc")) << ui.messages.at(0).text;
    EXPECT_TRUE(messageHas("No such file or directory")) << ui.messages.at(0).text;
    EXPECT_EQ(contentOf(dest + "ICCProFile"),
              (FolderContent{{"ModelA/", ""}, {"ModelA/a1.icc", "a1"}}));
    EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
}

TEST_F(CopyFailureTest, FullDiskDuringTheCopyLeavesNoHalfFolder) {
    if (!mountSmallDestination(1024)) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    sourceFile("ICCProfile/ModelA/a1.icc", std::string(300 << 10, 'a'));
    sourceFile("ICCProfile/ModelB/b1.icc", std::string(300 << 10, 'b'));
    sourceFile("ICCProfile/ModelB/b2.icc", std::string(300 << 10, 'c'));
    setIccList({"ModelA", "ModelB"});
    // Something else fills the disk once the check has passed. The copies run ahead of the
    // window, so the disk fills before the first file: the copies made ahead must not take
    // the space that a copy file by file would have given to ModelA and to b1.
    ui.onProgressShown = [&] { writeFile(dest + "filler", std::string(400 << 10, 'f')); };
    EXPECT_TRUE(runCopy());
    EXPECT_EQ(resultValue(), "2");
    EXPECT_TRUE(messageHas("No space left on device")) << ui.messages.at(0).text;
    EXPECT_TRUE(messageHas("ICCProfile/ModelB/")) << ui.messages.at(0).text;
    EXPECT_EQ(contentOf(dest + "ICCProFile").count("ModelA/a1.icc"), 1u);
    EXPECT_FALSE(exists(dest + "ICCProFile/ModelB"));
    EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
}

TEST_F(CopyFailureTest, PpdThatCannotBeReplacedNamesIt) {
    sourceFile("install/PPDFolder/English/pkg/p1.ppd", "p1");
    fs::create_directories(dest + "PPD/p1.ppd/inside");
    EXPECT_TRUE(runCopy());
    EXPECT_EQ(resultValue(), "2");
    EXPECT_TRUE(messageHas(dest + "PPD/p1.ppd")) << ui.messages.at(0).text;
    EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
}

}  // namespace
}  // namespace chromaset::test
