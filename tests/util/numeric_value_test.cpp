// SPDX-License-Identifier: MIT
// The numeric value of a text and the counts read from it.
#include "core/util/text/numeric_value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

namespace chromaset {
namespace {

// Pins down in tables how a text becomes a number. numericValue reads the longest number at the
// start of a text as a double and gives 0 where there is none; roundHalfEven settles the ties; the
// results expected of countFromText match those two steps followed by a bound to -32768..32767.
// Rows use EXPECT, so one bad row does not hide the later ones, and the failing input is printed.
// One test changes the process-wide numeric locale and puts it back for the tests after it.
TEST(NumericValue, ReadsTheLongestNumberAtTheStart) {
    const struct {
        std::string text;
        double expected;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"2.5", 2.5},
        {"-2.5", -2.5},
        {"+7", 7},
        {"-", 0},
        {"+", 0},
        {".5", 0.5},
        {"5.", 5},
        {".", 0},
        {"-.25", -0.25},
        {"1 024", 1024},
        {" \t\n42\n", 42},
        {"4\t2", 42},
        {"- 3", -3},
        {"1 . 5", 1.5},
        {"\r5", 0},  // a carriage return is not ignored
        {"1,5", 1},
        {"1.2.3", 1.2},
        {"1e3", 1000},
        {"1E+3", 1000},
        {"2.5e-1", 0.25},
        {"1D2", 100},
        {"1e", 1},
        {"1e+", 1},
        {"1ex", 1},
        {"3 e 2", 300},
        {"--1", 0},
        {"1e-400", 0},
        {"1e400", std::numeric_limits<double>::max()},
        {"-1e400", -std::numeric_limits<double>::max()},
        {"&H1F", 31},
        {"&h1f", 31},
        {"& H 1 F", 31},
        {"&HFFFF", -1},
        {"&H7FFF", 32767},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H", 0},
        {"&HZ", 0},
        {"&H1G", 1},
        {"&O17", 15},
        {"&o777", 511},
        {"&O8", 0},
        {"&O177777", -1},
        {"&X5", 0},
        {"&", 0},
        {"-&H10", 0},
    };
    // Blanks, tabs and line feeds are skipped even between digits, so "3 e 2" is 300, and an
    // exponent without digits is dropped, so "1e+" stays 1. Hex values up to FFFF wrap as signed
    // 16-bit numbers: &H8000 is -32768, while &H10000 is 65536.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(numericValue(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(NumericValue, OnlyThePointSeparatesDecimalsWhateverTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string the pointer refers to.
    const std::string saved = previous ? previous : "C";
    // A locale with a decimal comma where one is installed; the C locale otherwise.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "C"}) {
        // setlocale returns null and changes nothing for a locale that is not installed, so the
        // loop stops at the first one that took effect.
        if (std::setlocale(LC_NUMERIC, name)) break;
    }
    EXPECT_DOUBLE_EQ(numericValue("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(numericValue("1,5"), 1);
    EXPECT_DOUBLE_EQ(numericValue("1.5e1"), 15);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
    const struct {
        double value;
        double expected;
    } cases[] = {
        {2.5, 2},   {3.5, 4}, {0.5, 0}, {1.5, 2},   {-2.5, -2},
        {-3.5, -4}, {2.4, 2}, {2.6, 3}, {-0.4, -0}, {32767.5, 32768},
    };
    // EXPECT_DOUBLE_EQ takes -0 and 0 as equal, so the -0.4 row does not check the sign of the
    // zero.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(roundHalfEven(c.value), c.expected) << c.value;
}

TEST(CountFromText, RoundsAndBoundsToSixteenBits) {
    const struct {
        std::string text;
        int16_t expected;
    } cases[] = {
        {"2.5", 2},         {"3.5", 4},         {"7", 7},       {" 1 2 ", 12},
        {"32767", 32767},   {"32768", 32767},   {"1e9", 32767}, {"1e400", 32767},
        {"-32768", -32768}, {"-40000", -32768}, {"junk", 0},    {"", 0},
        {"32767.4", 32767}, {"32767.5", 32767}, {"&HFFFF", -1}, {"-0.5", 0},
    };
    // The bound comes after the rounding: "32767.5" rounds to 32768, which no longer fits and
    // becomes 32767.
    for (const auto& c : cases) EXPECT_EQ(countFromText(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace chromaset
