// The free-space check before the copy: sizes are counted in whole blocks of the file
// system, so many small files on a small file system are refused before anything is copied.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <regex>

#include "console_fixture.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

TEST_F(ConsoleFixture, SmallFilesCountInWholeBlocksAgainstTheFreeSpace) {
    const fs::path small = root / "small";
    fs::create_directories(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    struct Unmount {
        fs::path path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};
    fs::copy(target, small, fs::copy_options::recursive);
    // 200 files of 100 bytes: 20,000 bytes, but 200 blocks of 4 KB, 800 KB, on the disk.
    addIccFolder("Tiny", 200, 100);
    setHost("2", {"Tiny"}, {});
    const ConsoleRun run = install(small.string());
    EXPECT_EQ(run.exitStatus, 2) << run.standardError;
    EXPECT_EQ(resultValue(), "2");
    std::smatch match;
    const std::regex needed(
        "not enough free space in .* ([0-9]+) KB are needed, ([0-9]+) KB are free");
    ASSERT_TRUE(std::regex_search(run.standardError, match, needed)) << run.standardError;
    EXPECT_GE(std::stoi(match[1]), 800);
    EXPECT_LE(std::stoi(match[1]), 820);
    EXPECT_LT(std::stoi(match[2]), 512);
    EXPECT_EQ(countFiles(small / "ICCProFile"), 0);
}

}  // namespace
}  // namespace chromaset::test
