// SPDX-License-Identifier: MIT
// DiskUtil over the in-memory file system: the failures a real disk shows only with root or
// not at all, and what the helpers make when a level exists in another letter case.
#include <gtest/gtest.h>

#include "core/util/files/disk_util.h"
#include "memory_file_system.h"

namespace chromaset {
namespace {

using test::MemoryFileSystem;

// Runs the folder, copy and delete helpers against a simulated file system in which a chosen call
// fails at a chosen path. Each test, or each table row, fills a fresh MemoryFileSystem, arms
// failWhen before the helper runs, and then looks at the contents, entry kinds or log of made
// folders. createFolderPath answers -1 for success and 0 for failure, also when the folder is
// already there. The log proves reuse: two calls with different spellings make only two folders in
// all.
TEST(CreateFolderPathInMemory, ReusesCaseVariantsAndMakesOnlyWhatIsMissing) {
    MemoryFileSystem files;
    files.addFolder("/app/Install");
    EXPECT_EQ(createFolderPath(files, "/app/install/PPDFolder/Énergie"), -1);
    EXPECT_EQ(createFolderPath(files, "/app/INSTALL/ppdfolder/éNERGIE/"), -1);
    EXPECT_EQ(files.made(), (std::vector<std::string>{"folder /app/Install/PPDFolder",
                                                      "folder /app/Install/PPDFolder/Énergie"}));
}

TEST(CreateFolderPathInMemory, ReportsTheFirstFailureAndAnswersZero) {
    const struct {
        const char* failing;
        std::errc error;
    } cases[] = {
        {"/app/a", std::errc::permission_denied},
        {"/app/a/b", std::errc::no_space_on_device},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        MemoryFileSystem files;
        files.addFolder("/app");
        files.failWhen(MemoryFileSystem::Call::createFolder, c.failing, c.error);
        // createFolders hands on the reason, while createFolderPath reduces it to 0. The armed
        // failure is not used up by the first call, so the second one meets it again.
        EXPECT_EQ(createFolders(files, "/app/a/b/c"), std::make_error_code(c.error));
        EXPECT_EQ(createFolderPath(files, "/app/a/b/c"), 0);
        EXPECT_EQ(files.kindOf("/app/a/b/c"), EntryKind::missing);
    }
}

TEST(CopyFolderFilesInMemory, AFailingFileIsSkippedAndItsOldCopyStaysWhole) {
    MemoryFileSystem files;
    files.addFile("/src/a.icc", "new a");
    files.addFile("/src/b.icc", "new b");
    files.addFile("/src/c.icc", "new c");
    files.addFile("/dst/B.ICC", "old b");
    // The failure is tied to "/dst/B.ICC", the spelling already in the folder, so it strikes only
    // if the copy of b.icc is directed there.
    files.failWhen(MemoryFileSystem::Call::copy, "/dst/B.ICC", std::errc::io_error);
    copyFolderFiles(files, "/src", "/dst");
    EXPECT_EQ(files.contentOf("/dst/a.icc"), "new a");
    EXPECT_EQ(files.contentOf("/dst/B.ICC"), "old b") << "the existing spelling is reused";
    EXPECT_FALSE(files.contentOf("/dst/b.icc"));
    // c.icc comes after the failing file, which shows that the loop goes on after an error.
    EXPECT_EQ(files.contentOf("/dst/c.icc"), "new c");
}

TEST(CopyFolderFilesInMemory, ReportsEachFailedFileWithTheFirstRealFailure) {
    const struct {
        const char* what;
        MemoryFileSystem::Call call;
        const char* failing;
        std::errc error;
        std::vector<std::string> failed;  // the sources, in order
    } cases[] = {
        // Every copy then meets a missing folder; the folder's failure is the reason.
        {"folder refused",
         MemoryFileSystem::Call::createFolder,
         "/dst",
         std::errc::read_only_file_system,
         {"/src/a.icc", "/src/b.icc"}},
        {"one file refused",
         MemoryFileSystem::Call::copy,
         "/src/b.icc",
         std::errc::io_error,
         {"/src/b.icc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem files;
        files.addFile("/src/a.icc", "a");
        files.addFile("/src/b.icc", "b");
        files.failWhen(c.call, c.failing, c.error);
        std::vector<FileCopyFailure> failures;
        // The answer is the number of files copied: of two sources, both failing gives 0 and one
        // failing gives 1.
        EXPECT_EQ(copyFolderFiles(files, "/src", "/dst", failures), 2 - int(c.failed.size()));
        ASSERT_EQ(failures.size(), c.failed.size());
        for (size_t i = 0; i < failures.size(); ++i) {
            EXPECT_EQ(failures[i].source, c.failed[i]);
            // Dropping the five characters of "/src/" leaves the file name, so "/src/a.icc" is
            // expected at "/dst/a.icc".
            EXPECT_EQ(failures[i].destination, "/dst/" + c.failed[i].substr(5));
            EXPECT_EQ(failures[i].error, std::make_error_code(c.error));
        }
    }
}

// The two cases differ on purpose: a source that exists but cannot be copied leaves the old copy,
// while a source that is not there takes the old copy with it. A caller must therefore not name a
// source that may be absent if the installed file has to stay.
TEST(CopyFileToFolderInMemory, AFailedCopyKeepsTheOldOneAMissingSourceDeletesIt) {
    MemoryFileSystem files;
    files.addFile("/src/keep.xml", "new");
    files.addFile("/dst/keep.xml", "old");
    files.addFile("/dst/gone.xml", "old");
    files.failWhen(MemoryFileSystem::Call::copy, "/src/keep.xml", std::errc::io_error);
    copyFileToFolder(files, "/src/keep.xml", "/dst");
    // gone.xml was never added under /src, so this call only deletes.
    copyFileToFolder(files, "/src/gone.xml", "/dst/");
    EXPECT_EQ(files.contentOf("/dst/keep.xml"), "old");
    EXPECT_FALSE(files.contentOf("/dst/gone.xml"));
}

TEST(DeleteFileInMemory, RefusesFoldersAndIgnoresFailures) {
    MemoryFileSystem files;
    files.addFolder("/dst/folder.icc");
    files.addFile("/dst/locked.icc", "x");
    // A part of the path is enough to arm the failure. The delete below asks for "LOCKED" and
    // still has to reach locked.icc and its refusal.
    files.failWhen(MemoryFileSystem::Call::removeFile, "locked", std::errc::permission_denied);
    deleteFile(files, "/dst/folder.icc");
    deleteFile(files, "/dst/LOCKED.icc");
    EXPECT_EQ(files.kindOf("/dst/folder.icc"), EntryKind::folder);
    EXPECT_EQ(files.contentOf("/dst/locked.icc"), "x");
}

}  // namespace
}  // namespace chromaset
