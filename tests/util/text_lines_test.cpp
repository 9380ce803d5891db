// The line reader of the installation source's text files.
#include "core/util/text/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chromaset {
namespace {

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
    for (const auto& c : cases) EXPECT_EQ(linesOf(c.bytes), c.expected);
}

TEST(TextLineReader, LeavesTheLineUntouchedPastTheEnd) {
    TextLineReader reader("only\r\n");
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "only");
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_EQ(line, "only");
    EXPECT_FALSE(reader.readLine(line));
}

}  // namespace
}  // namespace chromaset
