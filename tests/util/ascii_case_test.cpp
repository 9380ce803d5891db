// SPDX-License-Identifier: MIT
// ASCII upper-casing: only 'a' to 'z' change, every other byte (UTF-8 and legacy code-page
// bytes included) stays as it is. The Turkish-locale case is in japanese_fond_test.cpp.
#include "core/util/text/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

namespace chromaset {
namespace {

struct UpperCase {
    std::string text;
    std::string upper;
};

TEST(AsciiUpper, ChangesOnlyTheAsciiSmallLetters) {
    const UpperCase cases[] = {
        {"", ""},
        {"all", "ALL"},
        {"All", "ALL"},
        {"ALL", "ALL"},
        {"japanese", "JAPANESE"},
        {"azAZ", "AZAZ"},
        {"`{@[", "`{@["},                // the neighbours of the letter ranges
        {"0-9 _./\\\t", "0-9 _./\\\t"},  // digits, blanks, separators
        {"\xC3\xA4"
         "a",
         "\xC3\xA4"
         "A"},                                     // UTF-8 ä stays ä
        {"\xC4\xB1i", "\xC4\xB1I"},                // dotless ı stays, i becomes I
        {"\xE4\xFD\xFE\xFF", "\xE4\xFD\xFE\xFF"},  // legacy code-page bytes stay
        {std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    for (const UpperCase& c : cases) EXPECT_EQ(asciiUpper(c.text), c.upper) << c.text;
}

TEST(AsciiUpper, OneByteAsTheText) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const char expected = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : c;
        EXPECT_EQ(asciiUpper(c), expected) << byte;
        EXPECT_EQ(asciiUpper(std::string(1, c)), std::string(1, expected)) << byte;
    }
}

}  // namespace
}  // namespace chromaset
