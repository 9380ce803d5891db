// SPDX-License-Identifier: MIT
// The free-space check before the copy: sizes are counted in whole blocks of the file
// system, so many small files on a small file system are refused before anything is copied.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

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
    // The XML descriptions go in before the check: the message then must not say that
    // nothing was copied.
    const struct {
        const char* xmlList;  // the XML list's one entry, or nothing
        const char* closing;
        int xmlFiles;
    } cases[] = {{nullptr, "are free. Nothing was copied.", 0},
                 {"photo.xml", "are free. The profiles were not copied.", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xmlList ? c.xmlList : "no XML list");
        setHost("2", {"Tiny"}, {});
        const std::string xmlKey =
            "HKCU\\Software\\Corvane\\Install\\PKG\\Install\\INSTALL_XML_FILENAME";
        reg({"add", xmlKey, "/v", "NUM", "/d", c.xmlList ? "1" : "0", "/f"});
        if (c.xmlList) reg({"add", xmlKey, "/v", "1", "/d", c.xmlList, "/f"});
        const ConsoleRun run = install(small.string());
        EXPECT_EQ(run.exitStatus, 2) << run.standardError;
        EXPECT_EQ(resultValue(), "2");
        // "... not enough free space in DEST ...: 819.20 KB are needed, 503.81 KB are free.
        // ...", in the size label's units (1 KB = 1,000 bytes).
        const std::string& err = run.standardError;
        ASSERT_NE(err.find("not enough free space in " + small.string()), std::string::npos) << err;
        const std::size_t needed = err.find(" KB are needed, ");
        ASSERT_NE(needed, std::string::npos) << err;
        const std::size_t start = err.rfind(' ', needed - 1) + 1;
        const std::size_t freeEnd = err.find(" KB are free", needed);
        ASSERT_NE(freeEnd, std::string::npos) << err;
        const auto kilobytes = [](std::string text) {
            std::erase(text, ',');
            return std::stod(text);
        };
        const double neededKb = kilobytes(err.substr(start, needed - start));
        const double freeKb = kilobytes(err.substr(needed + 16, freeEnd - needed - 16));
        EXPECT_GE(neededKb, 819.2) << err;
        EXPECT_LE(neededKb, 840) << err;
        EXPECT_LT(freeKb, 524.3) << err;
        EXPECT_NE(err.find(c.closing), std::string::npos) << err;
        EXPECT_EQ(countFiles(small / "ICCProFile"), 0);
        EXPECT_EQ(countFiles(small / "XML Descriptions"), c.xmlFiles);
    }
}

}  // namespace
}  // namespace chromaset::test
