// SPDX-License-Identifier: MIT
// The size lists: "name=size" lines read into a table looked up without regard to case.
#include "core/tree/size_table.h"

#include <gtest/gtest.h>

#include "fold.h"

namespace chromaset {
namespace {

// The fold is given to the table when it is made, so names that differ only in case already meet
// while the lines are added.
SizeTable tableOf(const std::string& bytes) {
    SizeTable table(test::asciiFold);
    TextLineReader lines(bytes);
    addSizeLines(table, lines);
    return table;
}

TEST(SizeTable, ReadsTheLineRules) {
    // A carriage return ends a line, a line feed alone does not, so "g=1\nh=2\n" is one entry
    // whose text holds the second. The number is read up to the first character that cannot belong
    // to it, so "12=34" gives 12, but blanks are passed over, so "1 024" gives 1024.
    const struct {
        const char* name;
        std::string file;
        std::string lookedUp;
        std::optional<std::string> text;
        double size;
    } cases[] = {
        {"a plain line", "Glossy=1024\r\n", "Glossy", "1024", 1024},
        {"the first = splits", "a=12=34\r\n", "a", "12=34", 12},
        {"a blank before the name is part of it", " b=5\r\n", "b", std::nullopt, 0},
        {"the blank name is kept", " b=5\r\n", " b", "5", 5},
        {"blanks inside the size are ignored", "c=1 024\r\n", "c", "1 024", 1024},
        {"keys meet without regard to case", "Matte Paper=77\r\n", "MATTE paper", "77", 77},
        {"the first line of a name wins", "d=1\r\nD=2\r\nd=3\r\n", "d", "1", 1},
        {"lines without = are skipped", "no equals\r\ne=9\r\n", "e", "9", 9},
        {"an empty name", "=4\r\n", "", "4", 4},
        {"a size that is not a number", "f=lots\r\n", "f", "lots", 0},
        {"line feeds alone keep the file one line", "g=1\nh=2\n", "g", "1\nh=2\n", 1},
        {"so the second entry is not found", "g=1\nh=2\n", "h", std::nullopt, 0},
        {"a carriage return alone ends a line", "i=1\rj=2", "j", "2", 2},
        {"a name not in the file", "k=1\r\n", "l", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SizeTable table = tableOf(c.file);
        // The result is a view, so the table is held in a local that outlives it. A missing name
        // and a text without a number both have size 0; only this optional tells them apart.
        const std::optional<std::string_view> text = table.sizeText(c.lookedUp);
        // This must stop the test on a mismatch, because the comparison below reads both
        // optionals.
        ASSERT_EQ(text.has_value(), c.text.has_value());
        if (text) {
            EXPECT_EQ(*text, *c.text);
        }
        EXPECT_EQ(table.sizeOf(c.lookedUp), c.size);
    }
}

TEST(SizeTable, AnEmptyFileGivesAnEmptyTable) {
    EXPECT_EQ(tableOf("").size(), 0u);
    // Empty lines have no "=" and are skipped like other lines without one.
    EXPECT_EQ(tableOf("\r\n\r\n").size(), 0u);
}

}  // namespace
}  // namespace chromaset
