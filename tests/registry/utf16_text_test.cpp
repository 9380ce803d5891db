// SPDX-License-Identifier: MIT
// The registry tool's UTF-8 <-> UTF-16LE conversion: which bytes are UTF-8, the units each
// gives, that every byte comes back, and which UTF-16 text is refused at which line.
#include "utf16_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace chromaset {
namespace {

// Writes each unit low byte first, so 0x20AC gives the bytes AC 20. No byte-order mark is added
// and nothing is checked, which lets the tables below spell lone or swapped surrogates as well as
// sound text.
std::string littleEndian(const std::vector<uint16_t>& units) {
    std::string bytes;
    for (uint16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// "four bytes, U+10FFFF" -> "FourBytesU10FFFF", a test name.
std::string caseName(const char* what) {
    // Characters other than letters and digits are dropped, and the next one kept is put in upper
    // case. GoogleTest wants each name within a suite to be unique, so two descriptions that
    // differ only in case at word starts or in punctuation would collide.
    std::string name;
    bool wordStart = true;
    for (const char* c = what; *c; ++c) {
        // The cast matters because isalnum and toupper are undefined for negative values other
        // than EOF, which a signed char can hold.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name +=
                wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return name;
}

// The units are expected for invalid input too: a byte that belongs to no valid sequence stands as
// 0xDC00 plus its value, so E9 becomes 0xDCE9.
struct Utf8Case {
    const char* what;
    std::string utf8;
    bool valid;
    std::vector<uint16_t> units;
};

// A valid four-byte sequence gives a surrogate pair: F0 9F 8E A8 is U+1F3A8, less 0x10000 is
// 0xF3A8, whose upper bits give 0xD83C and lower ten 0xDFA8. The same pair encoded as two
// three-byte sequences is escaped byte by byte instead, so the two inputs stay distinct on the way
// back. Decoding resumes after a cut sequence: in F0 9F C3 A9 only the first two bytes are
// escaped.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", true, {}},
    {"ASCII and a line feed", "a\nB", true, {0x61, 0x0A, 0x42}},
    {"two bytes", "\xC3\xA9", true, {0x00E9}},
    {"three bytes", "\xE2\x82\xAC", true, {0x20AC}},
    {"last point before the surrogates", "\xED\x9F\xBF", true, {0xD7FF}},
    {"noncharacter U+FFFF", "\xEF\xBF\xBF", true, {0xFFFF}},
    {"four bytes, first", "\xF0\x90\x80\x80", true, {0xD800, 0xDC00}},
    {"four bytes", "\xF0\x9F\x8E\xA8", true, {0xD83C, 0xDFA8}},
    {"four bytes, U+10FFFF", "\xF4\x8F\xBF\xBF", true, {0xDBFF, 0xDFFF}},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false, {0xDCF4, 0xDC90, 0xDC80, 0xDC80}},
    {"lead byte F5", "\xF5\x80", false, {0xDCF5, 0xDC80}},
    {"overlong two bytes", "\xC0\xAF", false, {0xDCC0, 0xDCAF}},
    {"overlong two bytes, C1", "\xC1\xBF", false, {0xDCC1, 0xDCBF}},
    {"overlong three bytes", "\xE0\x80\xAF", false, {0xDCE0, 0xDC80, 0xDCAF}},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", false, {0xDCF0, 0xDC8F, 0xDCBF, 0xDCBF}},
    {"high surrogate in UTF-8", "\xED\xA0\x80", false, {0xDCED, 0xDCA0, 0xDC80}},
    {"low surrogate in UTF-8", "\xED\xBF\xBF", false, {0xDCED, 0xDCBF, 0xDCBF}},
    {"pair of surrogates in UTF-8",
     "\xED\xA0\xBC\xED\xBE\xA8",
     false,
     {0xDCED, 0xDCA0, 0xDCBC, 0xDCED, 0xDCBE, 0xDCA8}},
    {"lone trail byte", "\x80", false, {0xDC80}},
    {"code page 1252 text", "caf\xE9!", false, {0x63, 0x61, 0x66, 0xDCE9, 0x21}},
    {"sequence cut by ASCII",
     "\xE2\x82"
     "A",
     false,
     {0xDCE2, 0xDC82, 0x41}},
    {"sequence cut by a lead byte", "\xF0\x9F\xC3\xA9", false, {0xDCF0, 0xDC9F, 0x00E9}},
    {"sequence cut by the end", "a\xF0\x9F\x8E", false, {0x61, 0xDCF0, 0xDC9F, 0xDC8E}},
    {"bytes FE and FF", "\xFF\xFE", false, {0xDCFF, 0xDCFE}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type.
void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.what;
}

class Utf8ToUtf16 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16, GivesTheUnitsAndEveryByteComesBack) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(isUtf8(c.utf8), c.valid);
    const std::string utf16 = utf8ToUtf16le(c.utf8);
    EXPECT_EQ(utf16, littleEndian(c.units));
    // The old content shows that the conversion replaces the output rather than appending to it,
    // even for empty input.
    std::string back = "stale";
    int line = -1;
    ASSERT_TRUE(utf16leToUtf8(utf16, back, line));
    EXPECT_EQ(back, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16, ::testing::ValuesIn(kUtf8Cases),
                         [](const ::testing::TestParamInfo<Utf8Case>& info) {
                             return caseName(info.param.what);
                         });

struct Utf16Case {
    const char* what;
    std::string utf16;
    bool converts;
    std::string utf8;  // when it converts
    int line;          // when it does not
};

const Utf16Case kUtf16Cases[] = {
    {"escaped bytes 80 and FF", littleEndian({0x41, 0xDC80, 0xDCFF}), true, "A\x80\xFF", 0},
    {"a pair", littleEndian({0xD83C, 0xDFA8}), true, "\xF0\x9F\x8E\xA8", 0},
    {"odd byte count", std::string("a\0\n", 3), false, "", 0},
    {"one byte", "a", false, "", 0},
    {"lone high surrogate at the end", littleEndian({0x61, 0x0A, 0xD83C}), false, "", 2},
    {"high surrogate before ASCII", littleEndian({0xD83C, 0x41}), false, "", 1},
    {"two high surrogates", littleEndian({0xD83C, 0xD83C, 0xDFA8}), false, "", 1},
    {"pair in the wrong order", littleEndian({0xDFA8, 0xD83C}), false, "", 1},
    {"low surrogate below the escapes", littleEndian({0xDC7F}), false, "", 1},
    {"low surrogate U+DC00", littleEndian({0xDC00}), false, "", 1},
    {"low surrogate above the escapes", littleEndian({0xDD00}), false, "", 1},
    {"on the third line after CR LF", littleEndian({0x0D, 0x0A, 0x62, 0x0A, 0xDFFF}), false, "", 3},
};

void PrintTo(const Utf16Case& c, std::ostream* os) {
    *os << c.what;
}

class Utf16ToUtf8 : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8, ConvertsOrNamesTheLine) {
    const Utf16Case& c = GetParam();
    std::string utf8;
    int line = -1;
    ASSERT_EQ(utf16leToUtf8(c.utf16, utf8, line), c.converts);
    // Only the output that belongs to the outcome is compared; the other is left unchecked.
    if (c.converts)
        EXPECT_EQ(utf8, c.utf8);
    else
        EXPECT_EQ(line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf16ToUtf8, ::testing::ValuesIn(kUtf16Cases),
                         [](const ::testing::TestParamInfo<Utf16Case>& info) {
                             return caseName(info.param.what);
                         });

}  // namespace
}  // namespace chromaset
