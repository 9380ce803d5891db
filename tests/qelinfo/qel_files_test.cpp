// SPDX-License-Identifier: MIT
// The .qel reader: one model a file, one record per set line.
#include "qel_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace chromaset::qelinfo {
namespace {

using Records = std::vector<QelRecord>;

TEST(QelText, ReadsModelAndSetLines) {
    const struct {
        const char* name;
        std::string text;
        Records expected;
    } cases[] = {
        {"two sets",
         "model\tP1\nset\tGloss\tP1G\tD1G\tsp\tp1.ppd\nset\tMatte\tP1M\tD1M\t\tp1.ppd\n",
         Records{{"P1", "Gloss", "P1G", "D1G", "sp", "p1.ppd"},
                 {"P1", "Matte", "P1M", "D1M", "", "p1.ppd"}}},
        {"CRLF and CR line ends", "model\tP\r\nset\ta\r\nset\tb\rset\tc",
         Records{
             {"P", "a", "", "", "", ""}, {"P", "b", "", "", "", ""}, {"P", "c", "", "", "", ""}}},
        {"blank and comment lines", "# models\n\nmodel\tP\n  \n#set\tx\nset\ty\tI\n",
         Records{{"P", "y", "I", "", "", ""}}},
        {"fields past the sixth are dropped", "model\tP\nset\ta\tb\tc\td\te\tf\tg\n",
         Records{{"P", "a", "b", "c", "d", "e"}}},
        {"other lines are passed over", "model\tP\nsets\tx\nSET\ty\nset\tz\n",
         Records{{"P", "z", "", "", "", ""}}},
        {"blanks are kept", "model\t P \nset\t a \t b \n",
         Records{{" P ", " a ", " b ", "", "", ""}}},
        {"a byte-order mark", "\xEF\xBB\xBFmodel\tP\nset\ta\n",
         Records{{"P", "a", "", "", "", ""}}},
        {"no model line first", "set\ta\nmodel\tP\nset\tb\n", Records{}},
        {"a model line without a name", "model\nset\ta\n", Records{}},
        {"an empty model name", "model\t\nset\ta\n", Records{{"", "a", "", "", "", ""}}},
        {"an empty file", "", Records{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordsOfQelText(c.text), c.expected);
    }
}

// What is kept of a hostile file is bounded: each field's first 256 bytes (all its buffer
// takes), the first six fields of a line, and the records up to the bound.
TEST(QelText, KeepsNoMoreThanItsBounds) {
    const std::string longField(100000, 'f');
    const std::vector<QelRecord> records =
        recordsOfQelText("model\t" + longField + "\nset\t" + longField + std::string(50000, '\t') +
                             "\nset\tb\nset\tc\n",
                         2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][0], longField.substr(0, kKeptFieldBytes));
    EXPECT_EQ(records[0][1], longField.substr(0, kKeptFieldBytes));
    EXPECT_EQ(records[1][1], "b");
}

// A model file that is no plain file (a FIFO, a link to one) is passed over at once: reading
// it would wait for a writer that never comes.
TEST(QelFolder, PassesOverWhatIsNoPlainFileWithoutWaiting) {
    char pattern[] = "/tmp/chromaset-qel-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder(pattern);
    std::ofstream(folder / "a.qel") << "model\tP\nset\tGloss\n";
    ASSERT_EQ(::mkfifo((folder / "b.qel").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder / "b.qel", folder / "c.qel");
    const std::optional<Records> records = recordsOfFolder(folder);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, (Records{{"P", "Gloss", "", "", "", ""}}));
}

// A model file over 16 MiB is passed over whole, with a line on standard error; one of exactly
// 16 MiB is read. (The files are sparse: their records come first, then zero bytes.)
TEST(QelFolder, PassesOverAFileOver16MiB) {
    char pattern[] = "/tmp/chromaset-qel-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder(pattern);
    std::ofstream(folder / "a.qel") << "model\tP\nset\tGloss\n";
    const struct {
        const char* name;
        const char* text;
        uintmax_t size;
    } files[] = {{"big.qel", "model\tBig\nset\tHuge\n", kLargestQelFile + 1},
                 {"exact.qel", "model\tExact\nset\tFits\n", kLargestQelFile}};
    for (const auto& file : files) {
        std::ofstream(folder / file.name, std::ios::binary) << file.text;
        std::filesystem::resize_file(folder / file.name, file.size);
    }
    ::testing::internal::CaptureStderr();
    const std::optional<Records> records = recordsOfFolder(folder);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(records);
    EXPECT_EQ(*records,
              (Records{{"P", "Gloss", "", "", "", ""}, {"Exact", "Fits", "", "", "", ""}}));
    EXPECT_NE(errors.find("big.qel is larger than 16777216 bytes"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("exact.qel"), std::string::npos) << errors;
}

}  // namespace
}  // namespace chromaset::qelinfo
