#include "core/install/staged_folder_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "copy_fixture.h"
#include "core/util/files/staging_lock.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

class StagedFolderCopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = makeTempFolder("chromaset-staging");
        writeFile(root + "/src/a.icc", "alpha");
        writeFile(root + "/src/b.icc", std::string(10000, 'b'));
        fs::create_directories(root + "/dest");
    }
    void TearDown() override { fs::remove_all(root); }

    // Fills `final` with the two source files; `finish` completes it.
    void fill(StagedFolderCopy& copier, const std::string& final, bool finish = true) {
        ASSERT_FALSE(copier.beginFolder(final));
        ASSERT_FALSE(copier.addFile(root + "/src/a.icc", "a.icc"));
        ASSERT_FALSE(copier.addFile(root + "/src/b.icc", "b.icc"));
        if (finish) {
            ASSERT_FALSE(copier.finishFolder());
        }
    }

    std::string root;
};

TEST_F(StagedFolderCopyTest, FolderCarriesItsNameOnlyOnceCommitted) {
    const std::string final = root + "/dest/ICCProFile/Model";
    StagedFolderCopy copier;
    fill(copier, final, false);
    EXPECT_FALSE(exists(final));
    EXPECT_FALSE(copier.isPending(final));
    ASSERT_FALSE(copier.finishFolder());
    EXPECT_FALSE(exists(final)) << "a small folder waits for its batch";
    EXPECT_TRUE(copier.isPending(final));
    EXPECT_TRUE(copier.isPending(root + "/dest/ICCProFile/MODEL/")) << "letter case is ignored";
    ASSERT_FALSE(copier.commit());
    EXPECT_FALSE(copier.isPending(final));
    EXPECT_EQ(contentOf(final), contentOf(root + "/src"));
    copier.finishAtEnd();
    EXPECT_TRUE(hiddenEntriesBelow(root + "/dest").empty());
}

TEST_F(StagedFolderCopyTest, FullBatchIsCommittedWhenAFolderCompletes) {
    const struct {
        const char* what;
        StagingLimits limits;
    } cases[] = {
        {"bytes", {1, std::chrono::hours(1), 100}},
        {"time", {uint64_t{1} << 40, std::chrono::milliseconds(0), 100}},
        {"entries", {uint64_t{1} << 40, std::chrono::hours(1), 1}},
    };
    for (const auto& c : cases) {
        const std::string final = root + "/dest/" + c.what;
        StagedFolderCopy copier(c.limits);
        fill(copier, final);
        EXPECT_EQ(contentOf(final), contentOf(root + "/src")) << c.what;
    }
}

TEST_F(StagedFolderCopyTest, AbandonedAndUncommittedFoldersLeaveNothing) {
    {
        StagedFolderCopy copier;
        fill(copier, root + "/dest/done");
        fill(copier, root + "/dest/half", false);
        copier.abandonFolder();
        EXPECT_FALSE(copier.folderInProgress());
        fill(copier, root + "/dest/never", false);
    }
    EXPECT_EQ(contentOf(root + "/dest"), FolderContent{});
}

TEST_F(StagedFolderCopyTest, FinishAtEndKeepsCompleteFoldersAndDropsTheOneBeingFilled) {
    StagedFolderCopy copier;
    fill(copier, root + "/dest/done");
    fill(copier, root + "/dest/half", false);
    copier.finishAtEnd();
    EXPECT_TRUE(exists(root + "/dest/done/b.icc"));
    EXPECT_FALSE(exists(root + "/dest/half"));
    EXPECT_TRUE(hiddenEntriesBelow(root + "/dest").empty());
}

TEST_F(StagedFolderCopyTest, AFolderAnotherRunFinishedFirstStands) {
    const std::string final = root + "/dest/Model";
    StagedFolderCopy first;
    StagedFolderCopy second;
    fill(first, final);
    fill(second, final);
    writeFile(root + "/src/a.icc", "changed");
    StagedFolderCopy third;
    fill(third, root + "/dest/MODEL");  // the same folder in another letter case
    ASSERT_FALSE(first.commit());
    EXPECT_FALSE(second.commit());
    EXPECT_FALSE(third.commit());
    for (StagedFolderCopy* copier : {&first, &second, &third}) copier->finishAtEnd();
    const FolderContent expected = {
        {"Model/", ""}, {"Model/a.icc", "alpha"}, {"Model/b.icc", readFile(root + "/src/b.icc")}};
    EXPECT_TRUE(contentOf(root + "/dest") == expected) << "the first copy stands alone";
}

TEST_F(StagedFolderCopyTest, StaleEntriesGoAndLiveOnesStay) {
    const std::string dest = root + "/dest";
    // A live run of this test, with an entry in staging.
    std::error_code error;
    StagingLock live = StagingLock::acquire(dest, "1-cafebabe", error);
    ASSERT_FALSE(error) << error.message();
    const std::vector<std::string> liveEntries = {".chromaset-staging-1-cafebabe.lock",
                                                  ".Live.chromaset-staging-1-cafebabe-0/"};
    writeFile(dest + "/.Live.chromaset-staging-1-cafebabe-0/x.icc", "x");
    // What dead runs left: a folder whose lock is free, one without a lock file, a replaced
    // file's temporary copy, one with a bare id of a process that is gone, and lock files.
    writeFile(dest + "/.chromaset-staging-2-00000001.lock", "");
    writeFile(dest + "/.Dead.chromaset-staging-2-00000001-0/x.icc", "x");
    writeFile(dest + "/.Gone.chromaset-staging-3-00000002-7/x.icc", "x");
    writeFile(dest + "/.p.ppd.chromaset-staging-2-00000001-1", "x");
    writeFile(dest + "/.RGB.chromaset-staging-2147483646/x.icc", "x");
    writeFile(dest + "/.chromaset-staging-4-00000003.lock-new", "");
    // Not ours: hidden entries that merely look alike stay.
    writeFile(dest + "/.chromaset-staging-notes", "keep");
    writeFile(dest + "/.Other.chromaset-staging-x-y-z/keep", "keep");
    StagedFolderCopy copier;
    copier.prepareFolder(dest);
    std::vector<std::string> left = hiddenEntriesBelow(dest);
    std::vector<std::string> expected = liveEntries;
    expected.insert(expected.end(),
                    {".chromaset-staging-notes", ".Other.chromaset-staging-x-y-z/"});
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(exists(dest + "/.Live.chromaset-staging-1-cafebabe-0/x.icc"));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
    live.release();
    EXPECT_FALSE(exists(dest + "/.chromaset-staging-1-cafebabe.lock"));
}

TEST_F(StagedFolderCopyTest, FileReplacementTakesPlaceAtCommit) {
    const std::string target = root + "/dest/p.ppd";
    writeFile(target, "old");
    fs::permissions(target, fs::perms::owner_read);
    StagedFolderCopy copier;
    ASSERT_FALSE(copier.stageFileReplacement(root + "/src/a.icc", target));
    EXPECT_EQ(readFile(target), "old");
    ASSERT_FALSE(copier.commit());
    EXPECT_EQ(readFile(target), "alpha");
    copier.finishAtEnd();
    EXPECT_TRUE(hiddenEntriesBelow(root + "/dest").empty());
}

TEST_F(StagedFolderCopyTest, FailuresNameThePathAndTheReason) {
    writeFile(root + "/dest/file", "a regular file");
    StagedFolderCopy copier;
    StagingResult result = copier.beginFolder(root + "/dest/file/Model");
    EXPECT_EQ(result.error, std::errc::not_a_directory);
    EXPECT_EQ(result.path, root + "/dest/file");

    ASSERT_FALSE(copier.beginFolder(root + "/dest/Model"));
    result = copier.addFile(root + "/src/missing.icc", "missing.icc");
    EXPECT_EQ(result.error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(result.path, root + "/src/missing.icc");

    fs::create_directories(root + "/dest/folder.ppd");
    ASSERT_FALSE(copier.stageFileReplacement(root + "/src/a.icc", root + "/dest/folder.ppd"));
    result = copier.commit();
    EXPECT_TRUE(result.error) << "a file cannot replace a folder";
    EXPECT_EQ(result.path, root + "/dest/folder.ppd");
    copier.finishAtEnd();
    EXPECT_TRUE(hiddenEntriesBelow(root + "/dest").empty());
}

}  // namespace
}  // namespace chromaset::test
