// SPDX-License-Identifier: MIT
// The pure path-text helpers, with the backslash of the installer's own examples and with
// the POSIX separator.
#include "core/util/text/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace chromaset {
namespace {

// Writes a case with '\\' as the separator; the same case is checked with '/' too.
std::string withSeparator(std::string text, char separator) {
    for (char& c : text) {
        if (c == '\\') c = separator;
    }
    return text;
}

// Both fields are written with backslashes. A test that expects a path must convert expected along
// with input, or its '/' pass would compare two different spellings.
struct TextCase {
    std::string input;
    std::string expected;
};

// The separator goes inside a closing quote only if the text also opens with one: "C:\a b" in
// quotes gets it before the last quote, but C:\a" with a quote at the end alone gets it after that
// quote. A text that already ends in a separator, inside the quotes or not, is left as it is, so
// applying the helper twice adds nothing.
TEST(EnsureTrailingSeparator, AppendsOneInsideQuotes) {
    const TextCase cases[] = {
        {R"(C:\a)", R"(C:\a\)"},
        {R"(C:\a\)", R"(C:\a\)"},
        {"", R"(\)"},
        {R"("C:\Program Files")", R"("C:\Program Files\")"},
        {R"("C:\a b")", R"("C:\a b\")"},
        {R"("C:\a\")", R"("C:\a\")"},
        {R"("C:\a)", R"("C:\a\)"},
        {R"(C:\a")", R"(C:\a"\)"},
        {R"(")", R"("\")"},  // a lone quote counts as a pair
        {R"("")", R"("\")"},
    };
    for (char separator : {'\\', '/'}) {
        for (const auto& c : cases) {
            EXPECT_EQ(ensureTrailingSeparator(withSeparator(c.input, separator), separator),
                      withSeparator(c.expected, separator))
                << c.input << " with " << separator;
        }
    }
}

TEST(EnsureTrailingSeparator, TreatsTheOtherSeparatorAsAnOrdinaryCharacter) {
    EXPECT_EQ(ensureTrailingSeparator("C:/a", '\\'), "C:/a\\");
    // The last character is a backslash, yet '/' is still added: on POSIX a backslash is a legal
    // part of a file name, so it cannot stand for the end of a folder.
    EXPECT_EQ(ensureTrailingSeparator("/opt/a\\", '/'), "/opt/a\\/");
}

TEST(QuoteOrUnquote, AddsOrRemovesAPairOfQuotesOnly) {
    const struct {
        std::string text;
        int16_t mode;
        std::string expected;
    } cases[] = {
        {"abc", kAddQuotes, R"("abc")"},
        {"", kAddQuotes, R"("")"},
        {R"("abc)", kAddQuotes, R"("abc)"},
        {R"(abc")", kAddQuotes, R"(abc")"},
        {R"("abc")", kAddQuotes, R"("abc")"},
        {R"("abc")", kRemoveQuotes, "abc"},
        {R"("abc")", 1, "abc"},
        {R"("abc)", kRemoveQuotes, R"("abc)"},
        {R"(abc")", kRemoveQuotes, R"(abc")"},
        {"abc", kRemoveQuotes, "abc"},
        {R"(")", kRemoveQuotes, ""},
        {R"("")", kRemoveQuotes, ""},
        {"", kRemoveQuotes, ""},
        {R"(""x"")", kRemoveQuotes, R"("x")"},
    };
    // Adding is skipped as soon as either end has a quote, while removing needs one at both ends;
    // so "abc with only its opening quote stays the same in both modes. Removal takes a single
    // pair: ""x"" becomes "x". A lone quote counts as the pair and leaves the empty text.
    for (const auto& c : cases) {
        EXPECT_EQ(quoteOrUnquote(c.text, c.mode), c.expected) << c.text << " mode " << c.mode;
    }
}

TEST(FileNameOfPath, IsTheTextAfterTheLastSeparator) {
    const TextCase cases[] = {
        {R"(C:\a\b.icc)", "b.icc"},
        {"b.icc", "b.icc"},
        {R"(C:\a\)", ""},
        {"", ""},
        {R"(\)", ""},
        {R"(\\server\share\x y.ppd)", "x y.ppd"},
    };
    for (char separator : {'\\', '/'}) {
        for (const auto& c : cases) {
            // The expected name is not converted, since a file name holds no separator.
            EXPECT_EQ(fileNameOfPath(withSeparator(c.input, separator), separator), c.expected)
                << c.input << " with " << separator;
        }
    }
}

TEST(ParentFolderOf, IsTheFolderAboveWithoutTrailingSeparator) {
    const TextCase cases[] = {
        {R"(C:\a\b\)", R"(C:\a)"},
        {R"(C:\a\b)", R"(C:\a)"},
        {R"(C:\a)", "C:"},
        {R"(C:\)", ""},
        {R"(\)", ""},
        {"", ""},
        {"name", ""},
        {R"(\\)", ""},
        {R"(C:\a\\)", R"(C:\a)"},
    };
    for (char separator : {'\\', '/'}) {
        for (const auto& c : cases) {
            EXPECT_EQ(parentFolderOf(withSeparator(c.input, separator), separator),
                      withSeparator(c.expected, separator))
                << c.input << " with " << separator;
        }
    }
    // A POSIX top-level folder has the empty text above it, as a drive root does.
    EXPECT_EQ(parentFolderOf("/opt", '/'), "");
    EXPECT_EQ(parentFolderOf("/opt/app/", '/'), "/opt");
}

// On Windows a path needs drive letter, colon and backslash: C:a depends on the drive's current
// folder and \a on the current drive, and a network path is not counted either. Elsewhere a
// leading slash decides. The last two rows hold on both: an empty text and a path in quotes are
// not absolute.
TEST(IsAbsolutePath, NamesItsPlaceFromTheRoot) {
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {
#ifdef _WIN32
        {"C:\\a", true}, {"z:\\", true},       {"C:", false},
        {"C:a", false},  {"\\a", false},       {"\\\\server\\share", false},
        {"a\\b", false}, {"/a", false},
#else
        {"/a", true}, {"/", true},          {"a/b", false}, {"C:\\a", false}, {"./a", false},
#endif
        {"", false},     {"\"C:\\a\"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isAbsolutePath(c.path), c.absolute) << c.path;
}

}  // namespace
}  // namespace chromaset
