// SPDX-License-Identifier: MIT
// The path and file helpers with Windows paths as the real case: backslashes, drive letters,
// the Program Files folder from the machine's registry, and the command line taken relative to
// the current folder only when it names no drive.
#include <gtest/gtest.h>

#include <string>

#include "../conformance/backends.h"
#include "core/startup/startup_sequence.h"
#include "core/util/files/disk_util.h"
#include "core/util/text/path_text.h"
#include "platform/win32/files/win32_file_system.h"
#include "platform/win32/registry/win32_registry.h"

namespace chromaset {
namespace {

// Runs the path, folder, copy and registry helpers on Windows itself. The text tests leave out the
// separator argument and so rely on its default being the backslash. The disk tests each work in a
// Scratch folder of their own and hand a Win32FileSystem to the helpers, then look at the disk
// through the same object or the conformance helpers. The last test reads the real machine
// registry, so it checks the form of the folder and not a fixed text.
TEST(Win32PathText, TheHelpersExamplesWithTheDefaultSeparator) {
    EXPECT_EQ(ensureTrailingSeparator("C:\\a"), "C:\\a\\");
    EXPECT_EQ(ensureTrailingSeparator("\"C:\\Program Files\""), "\"C:\\Program Files\\\"");
    EXPECT_EQ(ensureTrailingSeparator(""), "\\");
    EXPECT_EQ(fileNameOfPath("C:\\a\\b.icc"), "b.icc");
    EXPECT_EQ(fileNameOfPath("C:\\a\\"), "");
    EXPECT_EQ(parentFolderOf("C:\\a\\b\\"), "C:\\a");
    EXPECT_EQ(parentFolderOf("C:\\a"), "C:");
    EXPECT_EQ(parentFolderOf("C:\\"), "");
}

// A drive behind an opening quote counts too, and the quotes are kept. Text without a drive is
// joined to the current folder, but an empty command line stays empty and does not become that
// folder.
TEST(Win32PathText, ACommandLineWithADriveIsTakenAsItIs) {
    EXPECT_EQ(absoluteCommandLine("D:\\Apps\\Target", "C:\\Source\\Install"), "D:\\Apps\\Target");
    EXPECT_EQ(absoluteCommandLine("\"D:\\My Apps\\Target\"", "C:\\x"), "\"D:\\My Apps\\Target\"");
    EXPECT_EQ(absoluteCommandLine("Target", "C:\\Source\\Install"), "C:\\Source\\Install\\Target");
    EXPECT_EQ(absoluteCommandLine("", "C:\\x"), "");
}

TEST(Win32DiskUtil, FolderAndFileTestsOnDrivePaths) {
    const conformance::Scratch scratch;
    Win32FileSystem files;
    conformance::writeFile(scratch / "plain.icc", "x");
    conformance::writeFile(scratch / ".hidden.icc", "x");
    EXPECT_EQ(folderExists(files, scratch.path()), 1);
    EXPECT_EQ(folderExists(files, scratch.path() + "\\"), 1);
    // Needs a Windows folder on drive C; the lower-case spelling is found because Windows ignores
    // letter case in names.
    EXPECT_EQ(folderExists(files, "C:\\windows"), 1);
    EXPECT_EQ(folderExists(files, scratch / "plain.icc"), 0);
    EXPECT_EQ(folderExists(files, scratch / "missing"), 0);
    // A path without a drive letter (a relative or a network path) counts as missing.
    EXPECT_EQ(folderExists(files, "windows"), 0);
    EXPECT_EQ(folderExists(files, "\\\\server\\share\\"), 0);
    EXPECT_EQ(fileExists(files, scratch / "PLAIN.ICC"), 1);
    // This file was written above, yet the answer is 0: a name that starts with a dot does not
    // count as an existing file here.
    EXPECT_EQ(fileExists(files, scratch / ".hidden.icc"), 0);
    EXPECT_EQ(fileExists(files, scratch.path()), 0);
    EXPECT_EQ(fileExists(files, scratch / "missing.icc"), 0);
}

TEST(Win32DiskUtil, CreatingAFolderPathCreatesEveryLevelOnce) {
    const conformance::Scratch scratch;
    Win32FileSystem files;
    const std::string deep = scratch / "x/y/z";
    // The answer on success is -1, not 1 as in the tests for existence. It is the same below, when
    // every level is already there and the path ends in a separator.
    EXPECT_EQ(createFolderPath(files, deep), -1);
    EXPECT_EQ(folderExists(files, deep), 1);
    EXPECT_EQ(createFolderPath(files, deep + "\\"), -1);
    EXPECT_EQ(files.listFolders(scratch / "x"), std::vector<std::string>{"y"});
    // A level that another letter case already names is reused.
    EXPECT_EQ(createFolderPath(files, scratch / "X/Y/new"), -1);
    // Only the first spelling is listed, which shows that X/Y/new was built below the existing
    // x/y; the next check finds "new" there.
    EXPECT_EQ(files.listFolders(scratch.path()), std::vector<std::string>{"x"});
    EXPECT_EQ(folderExists(files, scratch / "x/y/new"), 1);
}

TEST(Win32DiskUtil, FilesAreCopiedIntoAFolderReplacingReadOnlyCopies) {
    const conformance::Scratch scratch;
    Win32FileSystem files;
    conformance::writeFile(scratch / "src/a.icc", "new a");
    conformance::writeFile(scratch / "src/sub/skipped.icc", "s");
    conformance::writeFile(scratch / "dest/A.ICC", "old a");
    // Windows refuses to overwrite a file with the read-only attribute, so the copy succeeds only
    // if the helper deals with that attribute or the old file first.
    conformance::setReadOnly(scratch / "dest/A.ICC", true);
    EXPECT_EQ(copyFolderFiles(files, scratch / "src", scratch / "dest"), 1);
    EXPECT_EQ(conformance::readFile(scratch / "dest/A.ICC"), "new a");
    // Shows two things at once: the subfolder's file was not brought along, and the replaced file
    // kept the spelling A.ICC although the source is named a.icc.
    EXPECT_EQ(files.listNames(scratch / "dest"), std::vector<std::string>{"A.ICC"});
}

TEST(Win32ProgramFiles, ComesFromTheMachinesRegistry) {
    std::unique_ptr<Win32RegistryHive> machine = openLocalMachineHive();
    const std::string folder = getProgramFilesFolder(*machine);
    // A failed read would give "-1" and a separator, which names no drive, so this check tells a
    // real folder from that text.
    EXPECT_TRUE(isAbsolutePath(folder)) << folder;
    EXPECT_EQ(folder.back(), '\\');
}

}  // namespace
}  // namespace chromaset
