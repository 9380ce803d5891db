// SPDX-License-Identifier: MIT
// Case-insensitive lookups answered from a folder's index of names while another process
// changes the folder, and the plain copy's memory of what the kernel refused between two
// devices, against real folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/posix_file_system.h"
#include "platform/files/posix_paths.h"
#include "support/temp_folder.h"

namespace chromaset {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempFolder;
using test::writeFile;

// Runs `change` in a child process and waits for it: a change this process's own calls
// did not make.
void inAnotherProcess(const std::function<bool()>& change) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(change() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(NameIndex, SeesWhatAnotherProcessChangedAfterTheFolderWasListed) {
    const struct {
        const char* what;
        std::vector<std::string> before;                 // folders in "d" when it is first listed
        std::function<bool(const std::string&)> change;  // by another process, in root
        std::string asked;                               // looked up in "d" afterwards
        std::string expected;                            // what resolvePath answers
    } cases[] = {
        {"a case variant created",
         {"Other"},
         [](const std::string& root) { return ::mkdir((root + "/d/FOO").c_str(), 0777) == 0; },
         "foo",
         "FOO"},
        {"a second variant, first in byte order",
         {"icc"},
         [](const std::string& root) { return ::mkdir((root + "/d/ICC").c_str(), 0777) == 0; },
         "iCC",
         "ICC"},
        {"a folder renamed to another name",
         {"Bar"},
         [](const std::string& root) {
             return ::rename((root + "/d/Bar").c_str(), (root + "/d/Baz").c_str()) == 0;
         },
         "BAR",
         "BAR"},
        {"a folder removed",
         {"Gone"},
         [](const std::string& root) { return ::rmdir((root + "/d/Gone").c_str()) == 0; },
         "GONE",
         "GONE"},
        {"the folder itself replaced by another of the same name",
         {"Old"},
         [](const std::string& root) {
             return ::rename((root + "/d").c_str(), (root + "/d-before").c_str()) == 0 &&
                    ::mkdir((root + "/d").c_str(), 0777) == 0 &&
                    ::mkdir((root + "/d/New").c_str(), 0777) == 0;
         },
         "NEW",
         "New"},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        PosixFileSystem disk;
        for (const std::string& name : c.before) fs::create_directories(temp / ("d/" + name));
        // A lookup of a missing name lists the folder into its index.
        EXPECT_EQ(disk.resolvePath(temp / "d/missing"), temp / "d/missing") << c.what;
        inAnotherProcess([&] { return c.change(temp.path()); });
        EXPECT_EQ(disk.resolvePath(temp / ("d/" + c.asked)), temp / ("d/" + c.expected)) << c.what;
    }
}

TEST(NameIndex, CreatingAFolderReusesAVariantAnotherProcessMadeAfterTheListing) {
    TempFolder temp;
    PosixFileSystem disk;
    fs::create_directories(temp / "ICCProFile/First");
    bool created = false;
    std::string actual;
    ASSERT_FALSE(disk.createFolder(temp / "ICCProFile/Second", created, actual));
    EXPECT_TRUE(created);
    inAnotherProcess([&] { return ::mkdir((temp / "ICCProFile/THIRD").c_str(), 0777) == 0; });
    ASSERT_FALSE(disk.createFolder(temp / "ICCProFile/third", created, actual));
    EXPECT_FALSE(created);
    EXPECT_EQ(actual, temp / "ICCProFile/THIRD");
    // This process's own creates and renames are in the index at once.
    ASSERT_FALSE(disk.createFolder(temp / "ICCProFile/.staging", created, actual));
    ASSERT_FALSE(disk.renameNoReplace(temp / "ICCProFile/.staging", temp / "ICCProFile/Fourth"));
    EXPECT_EQ(disk.resolvePath(temp / "ICCProFile/FOURTH"), temp / "ICCProFile/Fourth");
    EXPECT_EQ(disk.resolvePath(temp / "ICCProFile/.STAGING"), temp / "ICCProFile/.STAGING");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp / "ICCProFile"), fs::directory_iterator()),
              4);
}

// A folder on a tmpfs other than the temporary folder's file system, for copies between two
// devices; empty when there is none.
std::string otherDeviceFolder(const std::string& than) {
    struct stat shm;
    struct stat temp;
    if (::stat("/dev/shm", &shm) != 0 || ::access("/dev/shm", W_OK) != 0 ||
        ::stat(than.c_str(), &temp) != 0 || shm.st_dev == temp.st_dev) {
        return {};
    }
    std::string pattern = "/dev/shm/chromaset-test-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

uint64_t deviceOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_dev) : 0;
}

// True when the kernel refuses copy_file_range from `source` into a new file in `folder`.
bool kernelRefusesCopyRange(const std::string& source, const std::string& folder) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string probe = folder + "/probe";
    const int out = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1, 0);
    const bool refused =
        copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP);
    ::close(in);
    ::close(out);
    ::unlink(probe.c_str());
    return refused;
}

TEST(CopyBetweenDevices, RemembersWhatTheKernelRefusedAndCopiesEverySizeWhole) {
    TempFolder temp;
    const std::string other = otherDeviceFolder(temp.path());
    if (other.empty()) GTEST_SKIP() << "no writable tmpfs on another device than " << temp.path();
    const struct Remove {
        std::string path;
        ~Remove() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } remove{other};
    PosixFileSystem disk;
    // Larger and smaller files after each other: the plain copy's buffer is kept from file
    // to file and never cleared, so each copy must take exactly its own bytes.
    const size_t sizes[] = {4097, 1, 0, (size_t{1} << 20) + 3, 4096, 70000, 10};
    std::string pattern;
    for (size_t i = 0; i < (size_t{1} << 20) + 16; ++i) {
        pattern.push_back(static_cast<char>('a' + (i * 7 + i / 4096) % 26));
    }
    writeFile(other + "/probe-source", "x");
    const bool refusedByKernel = kernelRefusesCopyRange(other + "/probe-source", temp.path());
    int index = 0;
    for (size_t size : sizes) {
        const std::string name = "file" + std::to_string(index++);
        const std::string content = pattern.substr(index % 5, size);
        writeFile(other + "/" + name, content);
        NewFileCopy copied;
        ASSERT_FALSE(disk.copyToNewFile(other + "/" + name, temp / name, false, copied)) << size;
        EXPECT_EQ(copied.bytes, size);
        EXPECT_EQ(readFile(temp / name), content) << size;
        EXPECT_EQ(posix::copyRangeRefused(deviceOf(other), deviceOf(temp.path())), refusedByKernel)
            << size;
    }
    // Within one device nothing was refused.
    EXPECT_FALSE(posix::copyRangeRefused(deviceOf(temp.path()), deviceOf(temp.path())));
}

}  // namespace
}  // namespace chromaset
