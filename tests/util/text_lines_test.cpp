// SPDX-License-Identifier: MIT
// The line reader of the installation source's text files.
#include "core/util/text/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chromaset {
namespace {

// Checks how TextLineReader splits bytes into lines. A carriage return ends a line and takes a
// line feed right behind it along; any other line feed stays in the text. readLine fills the
// caller's string and returns true until the bytes are used up, and linesOf gathers those lines
// under the default limit. The test of long lines builds its own reader with a limit of 4 so that
// it can also ask cutLines and atEnd afterwards.
std::vector<std::string> linesOf(const std::string& bytes) {
    TextLineReader reader(bytes);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line)) lines.push_back(line);
    return lines;
}

TEST(TextLineReader, SplitsAtCarriageReturnsOnly) {
    using Lines = std::vector<std::string>;
    const struct {
        std::string bytes;
        Lines expected;
    } cases[] = {
        {"", Lines{}},
        {"one", Lines{"one"}},
        {"one\r\ntwo\r\n", Lines{"one", "two"}},
        {"one\rtwo\r", Lines{"one", "two"}},
        {"one\r\ntwo", Lines{"one", "two"}},
        {"a\nb\r\nc", Lines{"a\nb", "c"}},
        {"\n", Lines{"\n"}},
        {"\r\n", Lines{""}},
        {"\r\r\n\r", Lines{"", "", ""}},
        {"x\r\n\r\n", Lines{"x", ""}},
        {"  padded \t\r\n", Lines{"  padded \t"}},
        {"a\n\r\n", Lines{"a\n"}},
        {"a\r\n\nb", Lines{"a", "\nb"}},
        {std::string("nul\0inside\r", 11), Lines{std::string("nul\0inside", 10)}},
    };
    // A line end that closes the text opens no further empty line: "x\r\n\r\n" gives "x" and one
    // empty line. "\r\r\n\r" holds three line ends, since only the middle return has a line feed
    // to take along.
    for (const auto& c : cases) EXPECT_EQ(linesOf(c.bytes), c.expected);
}

// A line over the limit is cut there, never inside a UTF-8 character, and the rest of it is
// passed over; the next line is read whole.
TEST(TextLineReader, CutsLinesLongerThanItsLimit) {
    using Lines = std::vector<std::string>;
    const std::string e = "\xC3\xA9";         // é, two bytes
    const std::string kana = "\xE3\x81\x82";  // あ, three bytes
    const struct {
        std::string bytes;
        Lines expected;
        bool cut;
    } cases[] = {
        {"abcd\r\nxy", Lines{"abcd", "xy"}, false},
        {"abcdef\r\nxy", Lines{"abcd", "xy"}, true},
        {"abcdefgh", Lines{"abcd"}, true},
        {"abc" + e + "\rz", Lines{"abc", "z"}, true},
        {"a" + kana + "b\r", Lines{"a" + kana}, true},
        {"a" + kana + "\rb", Lines{"a" + kana, "b"}, false},
        {"ab" + kana + "\r", Lines{"ab"}, true},
        {kana + kana, Lines{kana}, true},
    };
    for (const auto& c : cases) {
        // The limit counts bytes, not characters. "abc" and é make 5 bytes, and a cut at 4 would
        // split é, so the line ends at "abc"; "a" and あ make exactly 4 and are not cut.
        TextLineReader reader(c.bytes, 4);
        Lines lines;
        std::string line;
        while (reader.readLine(line)) lines.push_back(line);
        EXPECT_EQ(lines, c.expected) << c.bytes;
        EXPECT_EQ(reader.cutLines(), c.cut) << c.bytes;
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(TextLineReader, LeavesTheLineUntouchedPastTheEnd) {
    TextLineReader reader("only\r\n");
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "only");
    // The string still holds the last line after a failed read, so a caller has to go by the
    // return value and not by an empty line.
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_EQ(line, "only");
    EXPECT_FALSE(reader.readLine(line));
}

}  // namespace
}  // namespace chromaset
