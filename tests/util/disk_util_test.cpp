// SPDX-License-Identifier: MIT
// The installer's file helpers against real temporary folders.
#include "core/util/files/disk_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/files/posix_file_system.h"
#include "support/temp_folder.h"

namespace chromaset {
namespace {

// Checks the helpers as their callers see them, through number codes and the state of the disk.
// fileExists and folderExists answer 1 or 0, createFolderPath answers -1 or 0, and the copy and
// delete helpers are judged here only by what is on the disk afterwards. One PosixFileSystem is
// shared by all tests, and each test works in its own TempFolder. The folder tests also compare
// the process's working folder before and after the calls.
PosixFileSystem disk;

using test::exists;
using test::readFile;
using test::TempFolder;
using test::writeFile;

// getcwd returns null when the path does not fit the buffer or the folder is gone; the answer is
// then an empty string.
std::string currentFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

// A link answers for its target, so link.icc counts and dangling.icc does not. A closing slash
// asks for a folder, which is why "plain.icc/" gives 0 although the file is there.
TEST(FileExists, AnswersOneOnlyForPlainVisibleFiles) {
    TempFolder temp;
    writeFile(temp / "plain.icc", "x");
    writeFile(temp / "readonly.icc", "x");
    ::chmod((temp / "readonly.icc").c_str(), 0444);
    writeFile(temp / ".hidden.icc", "x");
    std::filesystem::create_directories(temp / "folder");
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(::symlink((temp / "plain.icc").c_str(), (temp / "link.icc").c_str()), 0);
    ASSERT_EQ(::symlink((temp / "none").c_str(), (temp / "dangling.icc").c_str()), 0);
    const struct {
        std::string path;
        int16_t expected;
    } cases[] = {
        {"plain.icc", 1},   {"PLAIN.ICC", 1},  {"readonly.icc", 1}, {"link.icc", 1},
        {".hidden.icc", 0}, {"folder", 0},     {"pipe", 0},         {"dangling.icc", 0},
        {"missing", 0},     {"plain.icc/", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(fileExists(disk, temp / c.path), c.expected) << c.path;
    EXPECT_EQ(fileExists(disk, ""), 0);
}

TEST(FolderExists, AnswersForAbsoluteFoldersAndLeavesTheCurrentFolder) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "Install/ICC");
    writeFile(temp / "file.icc", "x");
    ASSERT_EQ(::symlink((temp / "Install").c_str(), (temp / "linked").c_str()), 0);
    // The working folder is shared by the whole process. A check that changed into the folder to
    // test it would break relative paths elsewhere, so it is compared after each call.
    const std::string before = currentFolder();
    const struct {
        std::string path;
        int16_t expected;
    } cases[] = {
        {temp / "Install", 1},
        {temp / "Install/", 1},
        {temp / "install/icc", 1},
        {temp / "linked", 1},
        {temp / "file.icc", 0},
        {temp / "missing", 0},
        {"relative/folder", 0},
        {"", 0},
        {"/", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folderExists(disk, c.path), c.expected) << c.path;
        EXPECT_EQ(currentFolder(), before);
    }
}

TEST(CreateFolderPath, CreatesEveryLevelAndIsRepeatable) {
    TempFolder temp;
    const std::string before = currentFolder();
    EXPECT_EQ(createFolderPath(disk, temp / "x/y/z"), -1);
    EXPECT_TRUE(std::filesystem::is_directory(temp / "x/y/z"));
    // The folder exists by now, so -1 means that it is there, not that this call made it. The
    // closing slash, the doubled slash and "." all lead to the same folder.
    EXPECT_EQ(createFolderPath(disk, temp / "x/y/z/"), -1);
    EXPECT_EQ(createFolderPath(disk, temp / "x//y/./z"), -1);
    EXPECT_EQ(currentFolder(), before);
}

TEST(CreateFolderPath, ReusesALevelThatExistsInAnotherCase) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "ICCProfile");
    EXPECT_EQ(createFolderPath(disk, temp / "ICCProFile/Set A"), -1);
    // No spelling of this level exists yet, so it is created as written, in small letters. The
    // next call asks for "Install" and has to settle in "install".
    EXPECT_EQ(createFolderPath(disk, temp / "install/PPDFolder"), -1);
    EXPECT_EQ(createFolderPath(disk, temp / "Install/ICC"), -1);
    EXPECT_TRUE(std::filesystem::is_directory(temp / "ICCProfile/Set A"));
    EXPECT_FALSE(exists(temp / "ICCProFile"));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "install/ICC"));
    EXPECT_FALSE(exists(temp / "Install"));
}

// The file blocks the path both as a middle level and as the last one; in neither case may it be
// replaced by a folder.
TEST(CreateFolderPath, AnswersZeroWhenAFileBlocksTheWay) {
    TempFolder temp;
    writeFile(temp / "blocker", "x");
    EXPECT_EQ(createFolderPath(disk, temp / "blocker/sub"), 0);
    EXPECT_EQ(createFolderPath(disk, temp / "blocker"), 0);
    EXPECT_EQ(createFolderPath(disk, ""), 0);
    EXPECT_EQ(readFile(temp / "blocker"), "x");
}

TEST(CopyFolderFiles, CopiesOnlyThePlainFilesAndReplacesReadOnlyOnes) {
    TempFolder temp;
    writeFile(temp / "src/a.icc", "a-new");
    writeFile(temp / "src/b.icc", "b");
    writeFile(temp / "src/.hidden", "h");
    writeFile(temp / "src/sub/inner.icc", "i");
    ASSERT_EQ(::mkfifo((temp / "src/pipe").c_str(), 0644), 0);
    writeFile(temp / "dst/A.icc", "a-old");
    ::chmod((temp / "dst/A.icc").c_str(), 0444);
    writeFile(temp / "target.icc", "target");
    // The destination name b.icc is taken by a link. The copy must replace the link itself,
    // because writing through it would change target.icc.
    ASSERT_EQ(::symlink((temp / "target.icc").c_str(), (temp / "dst/b.icc").c_str()), 0);

    // Source and destination are both asked for in another letter case, so each folder has to be
    // resolved before it is read or written.
    copyFolderFiles(disk, temp / "SRC", temp / "DST/");
    EXPECT_EQ(readFile(temp / "dst/A.icc"), "a-new");  // the existing spelling is kept
    EXPECT_EQ(readFile(temp / "dst/b.icc"), "b");
    EXPECT_FALSE(std::filesystem::is_symlink(temp / "dst/b.icc"));
    EXPECT_EQ(readFile(temp / "target.icc"), "target");
    EXPECT_FALSE(exists(temp / "dst/.hidden"));
    EXPECT_FALSE(exists(temp / "dst/sub"));
    EXPECT_FALSE(exists(temp / "dst/pipe"));
    // a.icc went into the existing A.icc; a second file differing only in case would leave an old
    // and a new copy side by side.
    EXPECT_FALSE(exists(temp / "dst/a.icc"));
}

// The destination folder, with its missing parent, is made even when there is nothing to copy.
TEST(CopyFolderFiles, AMissingSourceLeavesAnEmptyNewDestination) {
    TempFolder temp;
    copyFolderFiles(disk, temp / "missing", temp / "new/dst");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "new/dst"));
    EXPECT_TRUE(std::filesystem::is_empty(temp / "new/dst"));
}

TEST(CopyFileToFolder, ReplacesTheOldCopyAndNeverCreatesTheFolder) {
    TempFolder temp;
    writeFile(temp / "src/p.ppd", "new");
    writeFile(temp / "PPD/p.ppd", "old");
    ::chmod((temp / "PPD/p.ppd").c_str(), 0444);
    copyFileToFolder(disk, temp / "src/p.ppd", temp / "ppd");
    EXPECT_EQ(readFile(temp / "PPD/p.ppd"), "new");
    // Unlike copyFolderFiles, this helper expects the destination folder to be there; without it
    // nothing is copied and nothing is created.
    copyFileToFolder(disk, temp / "src/p.ppd", temp / "absent");
    EXPECT_FALSE(exists(temp / "absent"));
}

// Not even the source's folder exists here. The old copy goes, but the folder that held it stays,
// now empty.
TEST(CopyFileToFolder, AMissingSourceDeletesTheOldCopyAndCopiesNothing) {
    TempFolder temp;
    writeFile(temp / "PPD/gone.ppd", "old");
    copyFileToFolder(disk, temp / "src/gone.ppd", temp / "PPD/");
    EXPECT_FALSE(exists(temp / "PPD/gone.ppd"));
    EXPECT_TRUE(std::filesystem::is_empty(temp / "PPD"));
}

TEST(DeleteFile, DeletesFilesAndLinksButNeverFoldersOrLinkTargets) {
    TempFolder temp;
    writeFile(temp / "readonly.icc", "x");
    ::chmod((temp / "readonly.icc").c_str(), 0444);
    writeFile(temp / ".hidden", "x");
    writeFile(temp / "target.icc", "t");
    ASSERT_EQ(::symlink((temp / "target.icc").c_str(), (temp / "link.icc").c_str()), 0);
    std::filesystem::create_directories(temp / "folder");
    // The file is found in another letter case, and its read-only mode does not protect it:
    // removing a name depends on the rights of the folder, not of the file.
    deleteFile(disk, temp / "READONLY.ICC");
    deleteFile(disk, temp / ".hidden");
    // Only the link goes; its target is checked below.
    deleteFile(disk, temp / "link.icc");
    deleteFile(disk, temp / "folder");
    // Deleting what is not there passes quietly, so callers need not check first.
    deleteFile(disk, temp / "missing");
    EXPECT_FALSE(exists(temp / "readonly.icc"));
    EXPECT_FALSE(exists(temp / ".hidden"));
    EXPECT_FALSE(exists(temp / "link.icc"));
    EXPECT_EQ(readFile(temp / "target.icc"), "t");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "folder"));
}

}  // namespace
}  // namespace chromaset
