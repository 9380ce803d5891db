// SPDX-License-Identifier: MIT
// What an entry is, whether it exists and whether it can be entered, asked by any spelling:
// the spelling on the disk answers when the written one is not there, the written one first
// when both are, and a dangling link exists without being a file or a folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/posix_file_system.h"
#include "support/temp_folder.h"

namespace chromaset {
namespace {

using test::TempFolder;
using test::writeFile;

TEST(EntryKinds, AreAnsweredForEverySpellingOfAPath) {
    TempFolder temp;
    writeFile(temp / "Install/ICC/Hueport.exe", "x");
    std::filesystem::create_directories(temp / "Install/PPDFolder");
    std::filesystem::create_directories(temp / "Both/data");
    writeFile(temp / "Both/Data", "a file beside the folder");
    ASSERT_EQ(::symlink((temp / "nowhere").c_str(), (temp / "Install/Dangling").c_str()), 0);
    ASSERT_EQ(::symlink((temp / "Install/PPDFolder").c_str(), (temp / "Install/ToPPD").c_str()), 0);
    std::filesystem::create_directories(temp / "Install/Closed");
    ::chmod((temp / "Install/Closed").c_str(), 0);
    const bool privileged = ::geteuid() == 0;  // root enters any folder
    const struct {
        std::string path;
        EntryKind kind;
        bool exists;
        bool enterable;
    } cases[] = {
        {"Install/ICC/Hueport.exe", EntryKind::file, true, false},
        {"install/icc/HUEPORT.EXE", EntryKind::file, true, false},
        {"INSTALL/ppdfolder", EntryKind::folder, true, true},
        {"install/PPDFolder/", EntryKind::folder, true, true},
        {"Install/toppd", EntryKind::folder, true, true},
        {"Install/Dangling", EntryKind::missing, true, false},
        {"install/DANGLING", EntryKind::missing, true, false},
        {"Install/closed", EntryKind::folder, true, privileged},
        {"Install/absent", EntryKind::missing, false, false},
        {"absent/ICC/Hueport.exe", EntryKind::missing, false, false},
        // Both spellings there: each is answered for itself.
        {"Both/Data", EntryKind::file, true, false},
        {"Both/data", EntryKind::folder, true, true},
    };
    PosixFileSystem disk;
    for (const auto& c : cases) {
        const std::string path = temp / c.path;
        EXPECT_EQ(disk.kindOf(path), c.kind) << c.path;
        EXPECT_EQ(disk.entryExists(path), c.exists) << c.path;
        EXPECT_EQ(disk.canEnterFolder(path), c.enterable) << c.path;
    }
    ::chmod((temp / "Install/Closed").c_str(), 0755);
}

}  // namespace
}  // namespace chromaset
