// SPDX-License-Identifier: MIT
#include "core/install/staged_folder_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "copy_fixture.h"
#include "core/install/staging_workers.h"
#include "core/util/text/event_log.h"
#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_machine.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

// These tests work in a real temporary folder. A folder goes through beginFolder, addFile and
// finishFolder, then commit gives the finished ones their names and finishAtEnd clears up. The
// calls return a StagingResult that is true on an error, hence ASSERT_FALSE around calls that must
// succeed. The copiers are locals of the tests, so they are gone before disk, machine and the
// folder under root.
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
        // A failed ASSERT ends just this helper, not the test that called it; the test goes on
        // with the folder as far as it got.
        ASSERT_FALSE(copier.beginFolder(final));
        ASSERT_FALSE(copier.addFile(root + "/src/a.icc", "a.icc"));
        ASSERT_FALSE(copier.addFile(root + "/src/b.icc", "b.icc"));
        if (finish) {
            ASSERT_FALSE(copier.finishFolder());
        }
    }

    std::string root;
    PosixFileSystem disk;
    PosixMachine machine;
};

TEST_F(StagedFolderCopyTest, FolderCarriesItsNameOnlyOnceCommitted) {
    const std::string final = root + "/dest/ICCProFile/Model";
    StagedFolderCopy copier(disk, machine);
    fill(copier, final, false);
    // While it is being filled, the folder is neither on disk under its name nor pending;
    // finishFolder makes it pending, and commit ends that by putting it in place.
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

// The parent of the folders begun is made once; one removed by someone else meanwhile is
// made again, with the run's lock in it, and the next folder goes in as the first did.
TEST_F(StagedFolderCopyTest, AParentRemovedDuringTheRunIsMadeAgain) {
    const std::string parent = root + "/dest/ICCProFile";
    StagedFolderCopy copier(disk, machine);
    fill(copier, parent + "/First");
    ASSERT_FALSE(copier.commit());
    ASSERT_EQ(contentOf(parent + "/First"), contentOf(root + "/src"));
    // This takes the run's lock file away along with First. The copier has to notice that the
    // parent it made earlier is gone, because a staging folder without a held lock counts as a
    // dead run's leftover and would be removed by the next run.
    fs::remove_all(parent);
    fill(copier, parent + "/Second", false);
    const std::vector<std::string> hidden = hiddenEntriesBelow(parent);
    EXPECT_TRUE(std::any_of(hidden.begin(), hidden.end(), [](const std::string& name) {
        return name.find(".lock") != name.npos;
    })) << "the staging folder is under a lock again";
    ASSERT_FALSE(copier.finishFolder());
    ASSERT_FALSE(copier.commit());
    EXPECT_EQ(contentOf(parent + "/Second"), contentOf(root + "/src"));
    EXPECT_FALSE(exists(parent + "/First"));
    copier.finishAtEnd();
    EXPECT_TRUE(hiddenEntriesBelow(root + "/dest").empty());
}

TEST_F(StagedFolderCopyTest, FullBatchIsCommittedWhenAFolderCompletes) {
    // Each case sets one limit so low that a single folder reaches it and puts the other two far
    // out of reach: 1 byte against the 10005 bytes of the two files, 0 milliseconds, or 1 entry.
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
        StagedFolderCopy copier(disk, machine, c.limits);
        // There is no commit call here: finishFolder, inside fill, has to place the folder itself
        // once the batch is full.
        fill(copier, final);
        EXPECT_EQ(contentOf(final), contentOf(root + "/src")) << c.what;
    }
}

TEST_F(StagedFolderCopyTest, AbandonedAndUncommittedFoldersLeaveNothing) {
    ASSERT_TRUE(openEventLog(root + "/run.log"));
    {
        StagedFolderCopy copier(disk, machine);
        // Three ways to end without a commit: done is finished but still waiting, half is given up
        // by abandonFolder, and never is open when the end of the block destroys the copier. The
        // destructor places nothing, not even the finished folder.
        fill(copier, root + "/dest/done");
        fill(copier, root + "/dest/half", false);
        copier.abandonFolder();
        EXPECT_FALSE(copier.folderInProgress());
        fill(copier, root + "/dest/never", false);
    }
    openEventLog("");
    EXPECT_EQ(contentOf(root + "/dest"), FolderContent{});
    // Each staging folder's removal is in the log: the completed one not put in place, the
    // abandoned one and the one open at the end.
    const std::string log = readFile(root + "/run.log");
    std::size_t removals = 0;
    // The dot at the end of the searched text limits the count to hidden entries directly in dest.
    // Moving on by one character is enough to get past the match just found.
    for (std::size_t at = 0;
         (at = log.find("cleanup: removed " + root + "/dest/.", at)) != std::string::npos; ++at)
        ++removals;
    EXPECT_EQ(removals, 3u) << log;
}

TEST_F(StagedFolderCopyTest, FinishAtEndKeepsCompleteFoldersAndDropsTheOneBeingFilled) {
    StagedFolderCopy copier(disk, machine);
    fill(copier, root + "/dest/done");
    fill(copier, root + "/dest/half", false);
    // Unlike the destructor, finishAtEnd commits what is finished, so done is placed without a
    // commit call; half was not finished and is dropped.
    copier.finishAtEnd();
    EXPECT_TRUE(exists(root + "/dest/done/b.icc"));
    EXPECT_FALSE(exists(root + "/dest/half"));
    EXPECT_TRUE(hiddenEntriesBelow(root + "/dest").empty());
}

TEST_F(StagedFolderCopyTest, AFolderAnotherRunFinishedFirstStands) {
    const std::string final = root + "/dest/Model";
    StagedFolderCopy first(disk, machine);
    StagedFolderCopy second(disk, machine);
    fill(first, final);
    fill(second, final);
    // The source changes after the first two copies, so the third holds "changed" in a.icc. Had it
    // replaced the first or been merged into it, the final comparison would show it.
    writeFile(root + "/src/a.icc", "changed");
    StagedFolderCopy third(disk, machine);
    fill(third, root + "/dest/MODEL");  // the same folder in another letter case
    ASSERT_FALSE(first.commit());
    // Coming second is no error: the commit succeeds and leaves the folder in place untouched.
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
    // Holding this object is what makes the run count as live. Staging entries are tied to the
    // lock by the id in their name, 1-cafebabe here, so the .Live folder stays while entries with
    // the ids of dead runs go.
    std::unique_ptr<FolderLock> live =
        disk.acquireFolderLock(dest, ".chromaset-staging-1-cafebabe.lock", error);
    ASSERT_TRUE(live) << error.message();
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
    StagedFolderCopy copier(disk, machine);
    copier.prepareFolder(dest);
    std::vector<std::string> left = hiddenEntriesBelow(dest);
    std::vector<std::string> expected = liveEntries;
    expected.insert(expected.end(),
                    {".chromaset-staging-notes", ".Other.chromaset-staging-x-y-z/"});
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(exists(dest + "/.Live.chromaset-staging-1-cafebabe-0/x.icc"));
    std::sort(left.begin(), left.end());
    // The lists must match exactly, so prepareFolder may not leave a lock file of its own copier
    // behind either.
    EXPECT_EQ(left, expected);
    // Releasing the lock also deletes its file.
    live.reset();
    EXPECT_FALSE(exists(dest + "/.chromaset-staging-1-cafebabe.lock"));
}

TEST_F(StagedFolderCopyTest, FileReplacementTakesPlaceAtCommit) {
    const std::string target = root + "/dest/p.ppd";
    writeFile(target, "old");
    // The target is made read-only: an ordinary user could not write into it, but replacing it
    // must work all the same.
    fs::permissions(target, fs::perms::owner_read);
    StagedFolderCopy copier(disk, machine);
    ASSERT_FALSE(copier.stageFileReplacement(root + "/src/a.icc", target));
    EXPECT_EQ(readFile(target), "old");
    ASSERT_FALSE(copier.commit());
    EXPECT_EQ(readFile(target), "alpha");
    copier.finishAtEnd();
    EXPECT_TRUE(hiddenEntriesBelow(root + "/dest").empty());
}

TEST_F(StagedFolderCopyTest, FailuresNameThePathAndTheReason) {
    writeFile(root + "/dest/file", "a regular file");
    StagedFolderCopy copier(disk, machine);
    // The path reported is the parent that is not a folder, not the Model folder that was asked
    // for.
    StagingResult result = copier.beginFolder(root + "/dest/file/Model");
    EXPECT_EQ(result.error, std::errc::not_a_directory);
    EXPECT_EQ(result.path, root + "/dest/file");

    ASSERT_FALSE(copier.beginFolder(root + "/dest/Model"));
    result = copier.addFile(root + "/src/missing.icc", "missing.icc");
    EXPECT_EQ(result.error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(result.path, root + "/src/missing.icc");

    fs::create_directories(root + "/dest/folder.ppd");
    // Staging does not object to a folder in the target's place; the clash comes out at commit.
    // Model is still open after its failed addFile, which does not stand in the way, and
    // finishAtEnd clears up after both.
    ASSERT_FALSE(copier.stageFileReplacement(root + "/src/a.icc", root + "/dest/folder.ppd"));
    result = copier.commit();
    EXPECT_TRUE(result.error) << "a file cannot replace a folder";
    EXPECT_EQ(result.path, root + "/dest/folder.ppd");
    copier.finishAtEnd();
    EXPECT_TRUE(hiddenEntriesBelow(root + "/dest").empty());
}

TEST_F(StagedFolderCopyTest, OpenFoldersAreFilledSideBySideAndOnlyFinishedOnesArePlaced) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "commits in the background" : "commits in the call");
        fs::remove_all(root + "/dest");
        StagingLimits limits{1, std::chrono::hours(1), 100, background};  // every batch is full
        StagedFolderCopy copier(disk, machine, limits);
        std::vector<StagedFolderCopy::FolderId> ids(3);
        for (size_t i = 0; i < ids.size(); ++i) {
            // This form of beginFolder hands back an id, so several folders can be open at once
            // and the later calls pick theirs by it.
            ASSERT_FALSE(copier.beginFolder(root + "/dest/M" + std::to_string(i), ids[i]));
        }
        EXPECT_TRUE(copier.isClaimed(root + "/dest/m1")) << "an open folder is claimed";
        EXPECT_FALSE(copier.isPlaced(root + "/dest/M1"));
        for (const StagedFolderCopy::FolderId id : ids) {
            NewFileCopy copied;
            // The file is written straight to its staging path, without addFile; fileStaged then
            // reports its name and size to the copier.
            ASSERT_FALSE(disk.copyToNewFile(root + "/src/b.icc", copier.stagingPathOf(id, "b.icc"),
                                            false, copied));
            copier.fileStaged(id, root + "/src/b.icc", "b.icc", copied.bytes);
        }
        // Folders may be finished in another order than they were begun: 2 goes before 0, and 1 is
        // given up, which ends the claim on its name.
        ASSERT_FALSE(copier.finishFolder(ids[2]));
        ASSERT_FALSE(copier.finishFolder(ids[0]));
        copier.abandonFolder(ids[1]);
        EXPECT_FALSE(copier.isClaimed(root + "/dest/M1"));
        ASSERT_FALSE(copier.commit()) << "waits for the commit thread";
        EXPECT_FALSE(copier.isPending(root + "/dest/M0"));
        EXPECT_TRUE(copier.isPlaced(root + "/dest/M2"));
        copier.finishAtEnd();
        const std::string b = readFile(root + "/src/b.icc");
        EXPECT_TRUE(contentOf(root + "/dest") ==
                    (FolderContent{{"M0/", ""}, {"M0/b.icc", b}, {"M2/", ""}, {"M2/b.icc", b}}));
    }
}

TEST_F(StagedFolderCopyTest, ABackgroundCommitFailureIsReportedByTheNextCall) {
    // With a limit of 1 byte the 5-byte replacement fills the batch at once. The commit then runs
    // on its own thread, so stageFileReplacement still reports success and the error has to wait
    // for a later call.
    StagingLimits limits{1, std::chrono::hours(1), 100, true};
    StagedFolderCopy copier(disk, machine, limits);
    fs::create_directories(root + "/dest/folder.ppd");
    ASSERT_FALSE(copier.stageFileReplacement(root + "/src/a.icc", root + "/dest/folder.ppd"));
    StagingResult result = copier.commit();
    EXPECT_TRUE(result.error) << "a file cannot replace a folder";
    EXPECT_EQ(result.path, root + "/dest/folder.ppd");
    EXPECT_FALSE(copier.commit()) << "reported once";
    copier.finishAtEnd();
    EXPECT_TRUE(hiddenEntriesBelow(root + "/dest").empty());
}

// The copy threads, with one thread and with four: outcomes come in the order of the
// tickets, and a rewind undoes the copies not taken yet and makes them again on resume.
// Copies queued while wakes are deferred start at the wake; a taker or a look at the oldest
// copy in between starts them itself rather than wait for ever.
TEST_F(StagedFolderCopyTest, DeferredWakesStartAtTheWakeOrAtTheFirstWait) {
    for (const bool wakeFirst : {true, false}) {
        SCOPED_TRACE(wakeFirst);
        const std::string out = root + (wakeFirst ? "/woken" : "/waited");
        fs::create_directories(out);
        StagingWorkers workers(disk, 2);
        workers.deferWakes();
        const size_t first = workers.submit(root + "/src/a.icc", out + "/0");
        const size_t second = workers.submit(root + "/src/b.icc", out + "/1");
        if (wakeFirst) workers.wakeForQueued();
        // With wakeFirst false nothing has woken the threads, so ready must start the queued
        // copies itself; otherwise it would run out its ten seconds and give false.
        EXPECT_TRUE(workers.ready(first, std::chrono::seconds(10)));
        EXPECT_EQ(workers.take(first).copied.bytes, 5u);
        EXPECT_EQ(workers.take(second).copied.bytes, 10000u);
        EXPECT_EQ(readFile(out + "/1"), std::string(10000, 'b'));
    }
}

TEST_F(StagedFolderCopyTest, CopyThreadsHandOutcomesInOrderAndRewind) {
    for (const size_t threads : {size_t{1}, size_t{4}}) {
        SCOPED_TRACE(threads);
        const std::string out = root + "/out" + std::to_string(threads);
        fs::create_directories(out);
        StagingWorkers workers(disk, threads);
        std::vector<size_t> tickets;
        for (int i = 0; i < 8; ++i) {
            // Ticket 5 asks for a source that does not exist, so a failure has to keep its place
            // among the good copies.
            const std::string source = root + "/src/" + (i == 5 ? "missing" : "b.icc");
            tickets.push_back(workers.submit(source, out + "/" + std::to_string(i)));
        }
        EXPECT_EQ(tickets.front(), 0u);
        EXPECT_EQ(workers.untaken(), 8u);
        EXPECT_EQ(workers.take(0).copied.bytes, 10000u);
        // Ticket 0 is taken already. The copies 1 to 7 are deleted again, whether or not a thread
        // had finished them, and no longer count as bytes ahead.
        workers.rewind();
        for (int i = 1; i < 8; ++i) EXPECT_FALSE(exists(out + "/" + std::to_string(i)));
        EXPECT_EQ(workers.bytesAhead(), 0u);
        workers.resume();
        for (int i = 1; i < 8; ++i) {
            // The tickets from before the rewind stay valid. Ticket 5 fails with the missing
            // source after the resume too and leaves no file behind.
            const StagedFileCopy copy = workers.take(tickets[i]);
            EXPECT_EQ(copy.error == std::errc::no_such_file_or_directory, i == 5) << i;
            EXPECT_EQ(exists(out + "/" + std::to_string(i)), i != 5) << i;
        }
        EXPECT_EQ(workers.untaken(), 0u);
        workers.stop();
        const size_t late = workers.submit(root + "/src/a.icc", out + "/late");
        EXPECT_FALSE(workers.take(late).error) << "after stop the taker copies itself";
        EXPECT_EQ(readFile(out + "/late"), "alpha");
    }
}

}  // namespace
}  // namespace chromaset::test
