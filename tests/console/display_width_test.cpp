// SPDX-License-Identifier: MIT
// Display widths and cuts of the progress line's text.
#include "console/display_width.h"

#include <gtest/gtest.h>

namespace chromaset {
namespace {

TEST(DisplayWidth, CountsColumnsNotBytes) {
    const struct {
        const char* text;
        std::size_t columns;
    } cases[] = {{"", 0},
                 {"Profiles", 8},
                 {"Fran\xC3\xA7"
                  "ais",
                  8},                                          // ç: two bytes, one column
                 {"\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3", 6},  // プリン: three wide characters
                 {"\xEF\xBC\xA1", 2},                          // fullwidth A
                 {"e\xCC\x81", 1},                             // e and a combining acute
                 {"\xFF\xFE"
                  "a",
                  3}};  // bytes that are not UTF-8
    for (const auto& c : cases) EXPECT_EQ(displayWidth(c.text), c.columns) << c.text;
}

TEST(ElideToWidth, KeepsStartAndEndAndNeverSplitsACharacter) {
    EXPECT_EQ(elideToWidth("short", 10), "short");
    EXPECT_EQ(elideToWidth("0123456789abcdef", 10), "0123...def");
    EXPECT_EQ(elideToWidth("0123456789", 2), "..");
    // Wide characters: each side stops before one that would not fit.
    const std::string japanese =
        "\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xBF\xE3\x83\xBC\xE7\x94\xA8";  // プリンター用
    for (std::size_t columns = 3; columns < 12; ++columns) {
        const std::string cut = elideToWidth(japanese, columns);
        EXPECT_LE(displayWidth(cut), columns) << columns;
        // Every character kept is whole: the cut is valid UTF-8 of the same characters.
        const std::size_t dots = cut.find("...");
        ASSERT_NE(dots, std::string::npos) << columns;
        EXPECT_EQ(japanese.compare(0, dots, cut, 0, dots), 0) << columns;
        const std::string end = cut.substr(dots + 3);
        EXPECT_TRUE(japanese.ends_with(end)) << columns;
        EXPECT_EQ(dots % 3, 0u) << columns;
        EXPECT_EQ(end.size() % 3, 0u) << columns;
    }
    EXPECT_EQ(elideToWidth(japanese, 12), japanese);
}

}  // namespace
}  // namespace chromaset
