// SPDX-License-Identifier: MIT
// Reading a source text file within its bound, on the real disk: the head of a large file,
// a character the bound cuts in two, entries that are no regular file.
#include "core/util/text/source_text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/posix_file_system.h"
#include "platform/text/icu_text_decoder.h"
#include "support/temp_folder.h"

namespace chromaset {
namespace {

using test::TempFolder;
using test::writeFile;

TEST(ReadFileHead, ReadsNoMoreThanItsBound) {
    TempFolder temp;
    PosixFileSystem disk;
    writeFile(temp / "big", std::string(300000, 'b'));
    writeFile(temp / "small", "small");
    const struct {
        const char* name;
        size_t bound;
        size_t size;
        bool complete;
    } cases[] = {
        {"big", 65536, 65536, false}, {"big", 299999, 299999, false}, {"big", 300000, 300000, true},
        {"small", 5, 5, true},        {"small", 4, 4, false},         {"small", 0, 0, false},
    };
    for (const auto& c : cases) {
        bool complete = !c.complete;
        const std::optional<std::string> head = disk.readFileHead(temp / c.name, c.bound, complete);
        ASSERT_TRUE(head) << c.name << " " << c.bound;
        EXPECT_EQ(head->size(), c.size) << c.name << " " << c.bound;
        EXPECT_EQ(complete, c.complete) << c.name << " " << c.bound;
    }
}

TEST(ReadFileHead, GivesNothingForWhatIsNoRegularFile) {
    TempFolder temp;
    PosixFileSystem disk;
    ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
    bool complete = true;
    EXPECT_FALSE(disk.readFileHead(temp / "fifo", 100, complete));  // and does not wait
    EXPECT_FALSE(disk.readFileHead(temp.path(), 100, complete));
    EXPECT_FALSE(disk.readFileHead(temp / "missing", 100, complete));
}

TEST(ReadSourceTextFile, ACharacterCutByTheBoundIsLeftOutAndTheRestStaysUtf8) {
    TempFolder temp;
    PosixFileSystem disk;
    IcuTextDecoder decoder;
    // "あ" is three bytes: a bound of 7 falls inside the third one.
    writeFile(temp / "kana.txt", "\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82");
    const SourceTextFile cut = readSourceTextFile(disk, temp / "kana.txt", "English", decoder, 7);
    ASSERT_TRUE(cut.text);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(*cut.text, "\xE3\x81\x82\xE3\x81\x82");  // not taken for code page 1252
    const SourceTextFile whole = readSourceTextFile(disk, temp / "kana.txt", "English", decoder);
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(whole.text->size(), 9u);
}

}  // namespace
}  // namespace chromaset
