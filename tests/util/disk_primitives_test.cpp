// SPDX-License-Identifier: MIT
// The reporting primitives of DiskUtil against real temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/util/files/disk_util.h"
#include "platform/files/posix_file_system.h"
#include "support/temp_folder.h"

namespace chromaset {
namespace {

// Drives the disk operations that the installer's helpers build on: resolving paths, listing,
// measuring, copying, replacing, syncing and removing. One PosixFileSystem serves every test,
// while each test prepares its own TempFolder, so entries of one test are not met by the next.
// Entries are prepared without the object under test, then the operation runs, and its effect is
// read back from the folder. Results that convert to true report an error for the copy, replace
// and sync calls, but success for freeSpaceOf and removeTree.
PosixFileSystem disk;

using test::exists;
using test::readFile;
using test::TempFolder;
using test::writeFile;

// Keeps only the nine permission bits: st_mode also holds the file type, so an unmasked value
// would never equal a plain 0640. stat follows links, so a link answers with the mode of its
// target.
mode_t modeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// Levels are matched one after the other from the left. From the first level that is not there,
// the rest stays as written: "INSTALL/missing/Deeper" becomes "Install/missing/Deeper". Doubled
// slashes, "." and ".." and a closing slash are passed on and not tidied away.
TEST(ResolveExistingPath, ResolvesEveryLevelWithoutRegardToCase) {
    TempFolder temp;
    writeFile(temp / "Install/ICC/Hueport.exe", "x");
    std::filesystem::create_directories(temp / "Install/PPDFolder");
    const struct {
        std::string written;
        std::string expected;
    } cases[] = {
        {"Install/ICC/Hueport.exe", "Install/ICC/Hueport.exe"},
        {"install/icc/HUEPORT.EXE", "Install/ICC/Hueport.exe"},
        {"install/PPDFolder/", "Install/PPDFolder/"},
        {"INSTALL/missing/Deeper", "Install/missing/Deeper"},
        {"install//ICC", "Install//ICC"},
        {"install/./icc/../ICC", "Install/./ICC/../ICC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(disk.resolvePath(temp / c.written), temp / c.expected) << c.written;
    }
}

// Needs a file system that tells letter cases apart, since the three folders differ in nothing
// else.
TEST(ResolveExistingPath, PrefersTheExactSpellingThenTheFirstInByteOrder) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "icc");
    std::filesystem::create_directories(temp / "Icc");
    std::filesystem::create_directories(temp / "ICC");
    // "ICC" comes first in byte order, yet the exact match wins; order decides only when no entry
    // is spelled as asked.
    EXPECT_EQ(disk.resolvePath(temp / "Icc"), temp / "Icc");
    EXPECT_EQ(disk.resolvePath(temp / "iCC"), temp / "ICC");  // "ICC" < "Icc" < "icc"
}

// "ß" has to match "SS", one letter against two, so lowering each letter by itself would not find
// the folder.
TEST(ResolveExistingPath, FoldsNonAsciiLetters) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "Ÿ-Profile-Straße");
    EXPECT_EQ(disk.resolvePath(temp / "ÿ-profile-STRASSE"), temp / "Ÿ-Profile-Straße");
}

// A link is judged by its target: link.icc leads to a plain file and is listed, dangling.icc leads
// nowhere and is left out.
TEST(ListFolderFiles, LeavesOutHiddenSystemAndFolderEntriesInByteOrder) {
    TempFolder temp;
    writeFile(temp / "src/b.icc", "b");
    writeFile(temp / "src/A.icc", "a");
    writeFile(temp / "src/.hidden.icc", "h");
    writeFile(temp / "target.icc", "t");
    std::filesystem::create_directories(temp / "src/sub");
    ASSERT_EQ(::mkfifo((temp / "src/pipe").c_str(), 0644), 0);
    ASSERT_EQ(::symlink((temp / "target.icc").c_str(), (temp / "src/link.icc").c_str()), 0);
    ASSERT_EQ(::symlink((temp / "nowhere").c_str(), (temp / "src/dangling.icc").c_str()), 0);

    // Byte order puts "A" (65) before "b" (98); the order in which the folder hands out its
    // entries is not fixed, so the list must be sorted.
    EXPECT_EQ(disk.listFiles(temp / "src"),
              (std::vector<std::string>{"A.icc", "b.icc", "link.icc"}));
    EXPECT_EQ(disk.listFiles(temp / "SRC/"),
              (std::vector<std::string>{"A.icc", "b.icc", "link.icc"}));
    // A missing folder and a file in the folder's place both give an empty list, so a caller
    // cannot tell them from an empty folder.
    EXPECT_TRUE(disk.listFiles(temp / "missing").empty());
    EXPECT_TRUE(disk.listFiles(temp / "target.icc").empty());
}

TEST(ListSubfolders, ListsFoldersAndLinksToFoldersHiddenOnesIncluded) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "root/Zeta");
    std::filesystem::create_directories(temp / "root/alpha");
    std::filesystem::create_directories(temp / "root/.staging");
    std::filesystem::create_directories(temp / "elsewhere");
    writeFile(temp / "root/file.icc", "x");
    ASSERT_EQ(::symlink((temp / "elsewhere").c_str(), (temp / "root/linked").c_str()), 0);
    ASSERT_EQ(::mkfifo((temp / "root/pipe").c_str(), 0644), 0);
    // In byte values "." is 46, "Z" 90, "a" 97 and "l" 108, which gives this order. Unlike
    // listFiles, the listing keeps names that start with a dot.
    EXPECT_EQ(disk.listFolders(temp / "root"),
              (std::vector<std::string>{".staging", "Zeta", "alpha", "linked"}));
    EXPECT_TRUE(disk.listFolders(temp / "missing").empty());
}

// The answers that come with the listing are canEnterFolder's for each folder, also when the
// folder is asked for in another letter case and for a folder closed to everyone.
TEST(ListSubfolders, TellsForEachFolderWhatCanEnterFolderSays) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "root/open");
    std::filesystem::create_directories(temp / "root/closed");
    std::filesystem::create_directories(temp / "root/.hidden");
    std::filesystem::create_directories(temp / "elsewhere");
    writeFile(temp / "root/file.icc", "x");
    ASSERT_EQ(::symlink((temp / "elsewhere").c_str(), (temp / "root/linked").c_str()), 0);
    // Mode 0 shuts out an ordinary user but not root, which is why the loop compares with
    // canEnterFolder and not with a fixed answer.
    ASSERT_EQ(::chmod((temp / "root/closed").c_str(), 0), 0);
    for (const std::string& folder : {temp / "root", temp / "ROOT/"}) {
        SCOPED_TRACE(folder);
        const std::vector<FolderEntry> entries = disk.listFoldersToEnter(folder);
        std::vector<std::string> names;
        for (const FolderEntry& entry : entries) {
            names.push_back(entry.name);
            EXPECT_EQ(entry.enterable, disk.canEnterFolder(temp / ("root/" + entry.name)))
                << entry.name;
        }
        EXPECT_EQ(names, disk.listFolders(folder));
    }
    EXPECT_TRUE(disk.listFoldersToEnter(temp / "missing").empty());
    ::chmod((temp / "root/closed").c_str(), 0755);
}

// Zero stands for an empty file, a missing one and a folder alike, so the size alone does not
// prove that a file exists.
TEST(FileSizeOf, GivesTheSizeOfFilesAndZeroOtherwise) {
    TempFolder temp;
    writeFile(temp / "f.icc", std::string(1234, 'x'));
    EXPECT_EQ(disk.fileSize(temp / "F.ICC"), 1234u);
    EXPECT_EQ(disk.fileSize(temp / "missing"), 0u);
    EXPECT_EQ(disk.fileSize(temp.path()), 0u);
}

TEST(CopyFileData, CopiesBytesAndPermissionBits) {
    TempFolder temp;
    std::string content;
    // Since 7 is odd, the low eight bits run through all 256 values, zero included, before they
    // repeat: index 37 gives 259, stored as byte 3. A copy that stopped at a zero byte or lost a
    // block's tail would show.
    for (int i = 0; i < 300000; ++i) content.push_back(static_cast<char>(i * 7));
    writeFile(temp / "src.icc", content);
    ::chmod((temp / "src.icc").c_str(), 0640);
    ASSERT_FALSE(copyFileData(disk, temp / "src.icc", temp / "dst.icc"));
    EXPECT_EQ(readFile(temp / "dst.icc"), content);
    EXPECT_EQ(modeOf(temp / "dst.icc"), 0640u);

    writeFile(temp / "empty", "");
    // An empty source must still produce a destination file, even though there are no bytes to
    // write.
    ASSERT_FALSE(copyFileData(disk, temp / "empty", temp / "empty-copy"));
    EXPECT_EQ(readFile(temp / "empty-copy"), "");
}

TEST(CopyFileData, KeepsPermissionBitsTheUmaskWouldTakeAway) {
    TempFolder temp;
    // The umask belongs to the whole process. With 022, a file created with mode 0666 ends up as
    // 0644, so the copy has to set its mode after creating the file; the other three modes lose
    // nothing to this mask.
    const mode_t previous = ::umask(022);
    for (const mode_t mode : {0666u, 0755u, 0444u, 0600u}) {
        // The number is written in decimal, so mode 0666 gives the name "f438".
        const std::string name = "f" + std::to_string(mode);
        writeFile(temp / name, "x");
        ::chmod((temp / name).c_str(), mode);
        ASSERT_FALSE(copyFileData(disk, temp / name, temp / (name + ".copy")));
        EXPECT_EQ(modeOf(temp / (name + ".copy")), mode) << std::oct << mode;
    }
    ::umask(previous);
}

TEST(CopyFileData, RefusesAnExistingDestinationOrALinkThere) {
    TempFolder temp;
    writeFile(temp / "src.icc", "new");
    writeFile(temp / "old.icc", "old");
    writeFile(temp / "target.icc", "target");
    ASSERT_EQ(::symlink((temp / "target.icc").c_str(), (temp / "link.icc").c_str()), 0);
    EXPECT_EQ(copyFileData(disk, temp / "src.icc", temp / "old.icc"), std::errc::file_exists);
    // Opening the link for writing would follow it and overwrite target.icc; the link itself has
    // to count as an occupied name.
    EXPECT_TRUE(copyFileData(disk, temp / "src.icc", temp / "link.icc"));
    EXPECT_EQ(readFile(temp / "old.icc"), "old");
    EXPECT_EQ(readFile(temp / "target.icc"), "target");
}

// Opening a pipe for reading normally waits for a writer, and none ever comes here, so a source
// must be recognised as special without such a wait.
TEST(CopyFileData, FailsWithoutHangingOnMissingOrSpecialSources) {
    TempFolder temp;
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0644), 0);
    std::filesystem::create_directories(temp / "folder");
    EXPECT_EQ(copyFileData(disk, temp / "missing", temp / "a"),
              std::errc::no_such_file_or_directory);
    EXPECT_TRUE(copyFileData(disk, temp / "pipe", temp / "b"));
    EXPECT_TRUE(copyFileData(disk, temp / "folder", temp / "c"));
    // A refused source must not leave an empty or partial destination behind.
    EXPECT_FALSE(exists(temp / "a") || exists(temp / "b") || exists(temp / "c"));
}

TEST(ReplaceFileAtomically, ReplacesReadOnlyCopiesAndLinksButNotTheirTargets) {
    TempFolder temp;
    writeFile(temp / "src.icc", "new");
    writeFile(temp / "dst/readonly.icc", "old");
    ::chmod((temp / "dst/readonly.icc").c_str(), 0444);
    writeFile(temp / "target.icc", "target");
    ASSERT_EQ(::symlink((temp / "target.icc").c_str(), (temp / "dst/link.icc").c_str()), 0);

    // Only the first pass meets the old content and the link. The later passes replace the copies
    // it made, and show that the other flush modes succeed as well.
    for (FlushMode mode : {FlushMode::none, FlushMode::fileData, FlushMode::fileDataAndFolder}) {
        ASSERT_FALSE(
            replaceFileAtomically(disk, temp / "src.icc", temp / "dst/readonly.icc", mode));
        ASSERT_FALSE(replaceFileAtomically(disk, temp / "src.icc", temp / "dst/link.icc", mode));
        EXPECT_EQ(readFile(temp / "dst/readonly.icc"), "new");
        EXPECT_EQ(readFile(temp / "dst/link.icc"), "new");
        EXPECT_FALSE(std::filesystem::is_symlink(temp / "dst/link.icc"));
        EXPECT_EQ(readFile(temp / "target.icc"), "target");
    }
    // Only the two replaced files are left: no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "dst"),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(ReplaceFileAtomically, ReusesACaseVariantOfTheDestination) {
    TempFolder temp;
    writeFile(temp / "src.icc", "new");
    writeFile(temp / "ICCProfile/Paper.ICC", "old");
    // Both levels are matched: "ICCProFile/paper.icc" lands in "ICCProfile/Paper.ICC", and no
    // second folder appears beside the first.
    ASSERT_FALSE(replaceFileAtomically(disk, temp / "src.icc", temp / "ICCProFile/paper.icc"));
    EXPECT_EQ(readFile(temp / "ICCProfile/Paper.ICC"), "new");
    EXPECT_FALSE(exists(temp / "ICCProFile"));
}

// Three failures in turn: no source, a folder that is not empty at the destination, and a
// destination folder that does not exist.
TEST(ReplaceFileAtomically, AFailureLeavesTheOldCopyWholeAndNoTemporaryFile) {
    TempFolder temp;
    writeFile(temp / "dst/keep.icc", "old");
    std::filesystem::create_directories(temp / "dst/folder.icc/inner");
    writeFile(temp / "src.icc", "new");
    EXPECT_TRUE(replaceFileAtomically(disk, temp / "missing.icc", temp / "dst/keep.icc"));
    EXPECT_TRUE(replaceFileAtomically(disk, temp / "src.icc", temp / "dst/folder.icc"));
    EXPECT_TRUE(replaceFileAtomically(disk, temp / "src.icc", temp / "nofolder/x.icc"));
    EXPECT_EQ(readFile(temp / "dst/keep.icc"), "old");
    // The two entries are keep.icc and folder.icc; a third would be a leftover temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "dst"),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(SyncAndFreeSpace, WorkOnExistingPathsAndTheirNearestParent) {
    TempFolder temp;
    writeFile(temp / "f.icc", "x");
    EXPECT_FALSE(disk.syncFileSystemOf(temp / "f.icc"));
    // Nothing of this path exists below the temporary folder, so that folder answers for it.
    // syncFolder makes no such detour and fails on a missing folder.
    EXPECT_FALSE(disk.syncFileSystemOf(temp / "not/yet/there"));
    EXPECT_FALSE(disk.syncFolder(temp.path()));
    EXPECT_TRUE(disk.syncFolder(temp / "missing"));
    uint64_t bytes = 0;
    // Free space can thus be asked for before the destination folders are created.
    ASSERT_TRUE(disk.freeSpaceOf(temp / "not/yet/there", bytes));
    EXPECT_GT(bytes, 0u);
}

TEST(RemoveFolderTree, RemovesEverythingButNotWhatLinksPointTo) {
    TempFolder temp;
    writeFile(temp / "tree/a/b/c.icc", "x");
    writeFile(temp / "tree/.hidden", "x");
    writeFile(temp / "outside/keep.icc", "keep");
    ::chmod((temp / "tree/a/b/c.icc").c_str(), 0444);
    // The link must be removed as an entry and not entered, or outside/keep.icc would be deleted
    // with the tree.
    ASSERT_EQ(::symlink((temp / "outside").c_str(), (temp / "tree/link").c_str()), 0);
    ASSERT_EQ(::mkfifo((temp / "tree/pipe").c_str(), 0644), 0);
    EXPECT_TRUE(disk.removeTree(temp / "tree/"));
    EXPECT_FALSE(exists(temp / "tree"));
    EXPECT_EQ(readFile(temp / "outside/keep.icc"), "keep");
    EXPECT_TRUE(disk.removeTree(temp / "tree"));  // nothing left: nothing to remove
}

}  // namespace
}  // namespace chromaset
