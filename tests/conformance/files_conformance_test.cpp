// SPDX-License-Identifier: MIT
// The file system's edge cases, the same on every platform: names without regard to case,
// what the listings leave out, replacing a file, renames that must not replace, free space,
// and the staging locks and leftovers of runs that ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backends.h"
#include "core/install/dead_run_leftovers.h"
#include "core/util/text/path_text.h"

namespace chromaset::conformance {
namespace {

// Runs the platform's FileSystem against real files in a scratch folder. Tests prepare and inspect
// files mostly with the helpers from backends.h, so a fault in the backend does not hide itself.
// Calls that return an error code are expected to be false on success, which is why many checks of
// a successful step read ASSERT_FALSE. The later tests cover staging locks and the clean-up of
// ended runs.
class FilesConformance : public ::testing::Test {
  protected:
    Scratch scratch;
    std::unique_ptr<FileSystem> files = makeFileSystem();
};

TEST_F(FilesConformance, NamesFoldWithoutRegardToCase) {
    struct Pair {
        const char* a;
        const char* b;
    };
    // Three of the pairs hold multi-byte UTF-8 letters, so folding only ASCII letters would fail.
    for (const Pair& pair : {Pair{"ICCProFile", "iccprofile"}, Pair{"\xC3\x84rger", "\xC3\xA4RGER"},
                             Pair{"\xC5\xB8", "\xC3\xBF"}, Pair{"\xD0\x96", "\xD0\xB6"}}) {
        // The two folded forms are compared with each other, not with a fixed text, so a platform
        // may fold to either case.
        EXPECT_EQ(files->foldedName(pair.a), files->foldedName(pair.b)) << pair.a;
    }
    // Guards against a folding that makes all names equal.
    EXPECT_NE(files->foldedName("a"), files->foldedName("b"));
}

TEST_F(FilesConformance, PathsResolveToTheSpellingOnTheDisk) {
    writeFile(scratch / "Install/ICC/Hueport.exe", "x");
    EXPECT_EQ(files->resolvePath(scratch / "install/icc/HUEPORT.EXE"),
              scratch / "Install/ICC/Hueport.exe");
    // Levels that do not exist are kept as written.
    EXPECT_EQ(files->resolvePath(scratch / "INSTALL/New/Name"), scratch / "Install/New/Name");
    // The queries accept a differently cased path directly, without a call to resolvePath first.
    EXPECT_EQ(files->kindOf(scratch / "install/ICC/hueport.exe"), EntryKind::file);
    EXPECT_EQ(files->kindOf(scratch / "INSTALL"), EntryKind::folder);
    EXPECT_EQ(files->kindOf(scratch / "absent"), EntryKind::missing);
    EXPECT_TRUE(files->canEnterFolder(scratch / "install/icc"));
}

TEST_F(FilesConformance, AFolderDifferingOnlyInCaseIsReused) {
    writeFile(scratch / "ICCProfile/a.icc", "a");
    // Starts as the opposite of the expected answer, so the call has to set it.
    bool created = true;
    std::string actual;
    ASSERT_FALSE(files->createFolder(scratch / "ICCProFile", created, actual));
    EXPECT_FALSE(created);
    // The caller gets the spelling on the disk and has to go on with that one.
    EXPECT_EQ(actual, scratch / "ICCProfile");
    ASSERT_FALSE(files->createFolder(scratch / "Density", created, actual));
    EXPECT_TRUE(created);
    // Shows that no second folder was made beside the first.
    EXPECT_EQ(files->listFolders(scratch.path()),
              (std::vector<std::string>{"Density", "ICCProfile"}));
}

TEST_F(FilesConformance, FileListingsLeaveOutFoldersAndHiddenNames) {
    writeFile(scratch / "b.icc", "b");
    writeFile(scratch / "A.icc", "a");
    writeFile(scratch / ".hidden.icc", "h");
    writeFile(scratch / "sub/inner.icc", "i");
    // Listings come sorted by bytes, capitals before small letters, and the comparison depends on
    // that order.
    EXPECT_EQ(files->listFiles(scratch.path()), (std::vector<std::string>{"A.icc", "b.icc"}));
    // listNames leaves nothing out: the hidden file and the folder appear here.
    EXPECT_EQ(files->listNames(scratch.path()),
              (std::vector<std::string>{".hidden.icc", "A.icc", "b.icc", "sub"}));
    EXPECT_TRUE(files->listFiles(scratch / "absent").empty());
}

// The last check uses listNames because it shows hidden names too; a temporary file with a leading
// dot would be missed by listFiles.
TEST_F(FilesConformance, ReplacingAFileKeepsTheOldCopyWholeOnFailure) {
    writeFile(scratch / "new.ppd", "new content");
    writeFile(scratch / "dest/old.ppd", "old");
    setReadOnly(scratch / "dest/old.ppd", true);
    // A read-only old copy is replaced too.
    ASSERT_FALSE(files->replaceFile(scratch / "new.ppd", scratch / "dest/old.ppd",
                                    FlushMode::fileDataAndFolder));
    EXPECT_EQ(readFile(scratch / "dest/old.ppd"), "new content");
    // A source that cannot be read leaves the copy there as it was.
    EXPECT_TRUE(
        files->replaceFile(scratch / "missing.ppd", scratch / "dest/old.ppd", FlushMode::none));
    EXPECT_EQ(readFile(scratch / "dest/old.ppd"), "new content");
    // No temporary file is left beside it.
    EXPECT_EQ(files->listNames(scratch / "dest"), std::vector<std::string>{"old.ppd"});
}

TEST_F(FilesConformance, ANewFileCopyRefusesAnExistingDestination) {
    writeFile(scratch / "src.icc", std::string(300000, 'x'));
    writeFile(scratch / "there.icc", "keep");
    NewFileCopy copied;
    // The existing file must be refused by the copy itself, and its content is checked next to
    // show it was not truncated first.
    EXPECT_EQ(files->copyToNewFile(scratch / "src.icc", scratch / "there.icc", false, copied),
              std::errc::file_exists);
    EXPECT_EQ(readFile(scratch / "there.icc"), "keep");
    ASSERT_FALSE(files->copyToNewFile(scratch / "src.icc", scratch / "copy.icc", true, copied));
    EXPECT_EQ(copied.bytes, 300000u);
    EXPECT_EQ(copied.source.size, 300000u);
    EXPECT_EQ(files->fileSize(scratch / "copy.icc"), 300000u);
    FileStamp stamp;
    ASSERT_FALSE(files->stampOfFile(scratch / "src.icc", stamp));
    // The stamp reported by the copy equals one taken afterwards, so a caller can use it to tell
    // whether the source has changed since.
    EXPECT_EQ(stamp, copied.source);
}

TEST_F(FilesConformance, AFinalRenameNeverReplacesWhatCarriesTheName) {
    writeFile(scratch / ".staging/a.icc", "a");
    // Where case matters on the disk, "Glossy" is a free name beside "glossy", and a rename to it
    // would succeed. Resolving it first yields "glossy", and the rename is refused.
    writeFile(scratch / "glossy/old.icc", "old");
    // The final name is resolved first, as every path the core renames to.
    EXPECT_EQ(files->renameNoReplace(scratch / ".staging", files->resolvePath(scratch / "Glossy")),
              std::errc::file_exists);
    EXPECT_EQ(readFile(scratch / "glossy/old.icc"), "old");
    ASSERT_FALSE(files->renameNoReplace(scratch / ".staging", scratch / "Matte"));
    EXPECT_EQ(readFile(scratch / "Matte/a.icc"), "a");
    // The folder is listed under its final name like any other.
    EXPECT_EQ(files->listFolders(scratch.path()), (std::vector<std::string>{"Matte", "glossy"}));
}

TEST_F(FilesConformance, RemovingGoesForReadOnlyFilesAndWholeTrees) {
    writeFile(scratch / "ro.icc", "x");
    setReadOnly(scratch / "ro.icc", true);
    EXPECT_FALSE(files->removeFile(scratch / "ro.icc"));
    EXPECT_FALSE(files->entryExists(scratch / "ro.icc"));
    writeFile(scratch / "tree/a/b/c.icc", "c");
    setReadOnly(scratch / "tree/a/b/c.icc", true);
    // A folder is refused with its own error and stays, so removing a tree always takes the
    // explicit call below.
    EXPECT_EQ(files->removeFile(scratch / "tree"), std::errc::is_a_directory);
    // Unlike removeFile, removeTree returns true for success.
    EXPECT_TRUE(files->removeTree(scratch / "TREE"));
    EXPECT_FALSE(files->entryExists(scratch / "tree"));
}

TEST_F(FilesConformance, FreeSpaceIsKnownForAFolderAndForOneNotMadeYet) {
    uint64_t here = 0, below = 0;
    ASSERT_TRUE(files->freeSpaceOf(scratch.path(), here));
    // None of these three levels exists, yet the call must succeed. The two figures are not
    // compared, since other programs can use the disk between the calls.
    ASSERT_TRUE(files->freeSpaceOf(scratch / "not/made/yet", below));
    EXPECT_GT(here, 0u);
    EXPECT_GT(below, 0u);
    EXPECT_NE(files->fileSystemIdOf(scratch.path()), 0u);
}

TEST_F(FilesConformance, ALiveRunsLockHoldsAndGoesWithIt) {
    const std::string tag = files->newRunTag();
    const std::string lockName = stagingLockName(tag);
    std::error_code error;
    {
        // The inner block ends the lock's life: destroying the object releases the lock and
        // removes its file.
        std::unique_ptr<FolderLock> lock =
            files->acquireFolderLock(scratch.path(), lockName, error);
        ASSERT_TRUE(lock) << error.message();
        lock->record(".chromaset-staging-x-1 Glossy");
        EXPECT_TRUE(files->entryExists(scratch / lockName));
        EXPECT_FALSE(files->lockOwnerGone(scratch.path(), lockName));
        // Even the process that holds the lock cannot remove it this way.
        EXPECT_FALSE(files->removeUnheldLock(scratch / lockName));
        // A second lock of the same name is not given while the first is held.
        EXPECT_FALSE(files->acquireFolderLock(scratch.path(), lockName, error));
    }
    EXPECT_FALSE(files->entryExists(scratch / lockName));
    // A lock file that does not exist counts as one whose owner is gone.
    EXPECT_TRUE(files->lockOwnerGone(scratch.path(), lockName));
}

TEST_F(FilesConformance, WhatAnEndedRunLeftIsSweptAndALiveRunsStays) {
    // A run that ended without removing its lock: process 4294967290 runs nowhere.
    const std::string deadTag = "4294967290-deadbeef";
    // Written as a plain file, so nothing holds it as a lock.
    writeFile(scratch / stagingLockName(deadTag), "process 4294967290 1\r\n");
    writeFile(scratch / (stagingEntryName(deadTag, 0) + "/half.icc"), "half");
    const std::string liveTag = files->newRunTag();
    std::error_code error;
    std::unique_ptr<FolderLock> live =
        files->acquireFolderLock(scratch.path(), stagingLockName(liveTag), error);
    ASSERT_TRUE(live) << error.message();
    // Has the same form as the dead run's entry; only the tag, whose lock is held, protects it.
    writeFile(scratch / (stagingEntryName(liveTag, 0) + "/busy.icc"), "busy");
    writeFile(scratch / "Installed/whole.icc", "whole");

    EXPECT_TRUE(files->lockOwnerGone(scratch.path(), stagingLockName(deadTag)));
    // Must take both the dead run's lock and its staging entry, and leave the installed folder,
    // which belongs to no run.
    removeDeadRunLeftovers(*files, *makeMachine(), scratch.path());
    std::vector<std::string> expected = {stagingLockName(liveTag), stagingEntryName(liveTag, 0),
                                         "Installed"};
    // The live tag is known only at run time, so the expected names are sorted to match the
    // listing's order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files->listNames(scratch.path()), expected);
}

TEST_F(FilesConformance, FilesAreReadWholeOrByTheirHead) {
    writeFile(scratch / "text.txt", "line one\r\nline two\r\n");
    EXPECT_EQ(files->readFile(scratch / "TEXT.txt"), "line one\r\nline two\r\n");
    // The flag starts true where false is expected and is false before the call that must make it
    // true, so both calls have to set it.
    bool complete = true;
    EXPECT_EQ(files->readFileHead(scratch / "text.txt", 4, complete), "line");
    EXPECT_FALSE(complete);
    // The text has 20 bytes, so a limit of 100 returns all of it.
    EXPECT_EQ(files->readFileHead(scratch / "text.txt", 100, complete), "line one\r\nline two\r\n");
    EXPECT_TRUE(complete);
    // An absent file and a folder give no value, which differs from the empty text of an empty
    // file.
    EXPECT_FALSE(files->readFile(scratch / "absent.txt"));
    EXPECT_FALSE(files->readFile(scratch.path()));
}

}  // namespace
}  // namespace chromaset::conformance
