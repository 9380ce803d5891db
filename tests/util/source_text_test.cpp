// SPDX-License-Identifier: MIT
// Decoding the installation source's text files into UTF-8.
#include "core/util/text/source_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files/posix_file_system.h"
#include "platform/text/icu_text_decoder.h"
#include "support/temp_folder.h"

namespace chromaset {
namespace {

// Follows the bytes of a source file to UTF-8 text: readFile delivers them, codePageForLanguage
// picks a code page from the language name unless CHROMASET_CODEPAGE holds a number, and
// decodeSourceText keeps valid UTF-8 and converts other bytes with that page. The decoder and the
// disk are const and shared by the tests. The environment variable is shared by the whole process,
// so both table tests clear it first and the override tests set it through a scoped object.
const IcuTextDecoder decoder;
const PosixFileSystem disk;

// Sets CHROMASET_CODEPAGE for one test and restores its absence afterwards.
class CodePageOverride {
  public:
    // The final 1 makes setenv replace a value that is already there.
    explicit CodePageOverride(const char* value) { ::setenv("CHROMASET_CODEPAGE", value, 1); }
    ~CodePageOverride() { ::unsetenv("CHROMASET_CODEPAGE"); }
};

// Letter case does not matter, and the word for traditional must win over the plain match on
// Chinese: "Chinese (Traditional)" is 950, "Chinese" 936. An empty or unknown language falls back
// to 1252.
TEST(CodePageForLanguage, FollowsTheLanguageTable) {
    ::unsetenv("CHROMASET_CODEPAGE");
    const struct {
        std::string language;
        int expected;
    } cases[] = {
        {"JAPANESE", 932},
        {"Japanese", 932},
        {"Chinese", 936},
        {"Simplified Chinese", 936},
        {"SCHINESE", 936},
        {"Traditional Chinese", 950},
        {"Chinese (Traditional)", 950},
        {"Korean", 949},
        {"Thai", 874},
        {"Czech", 1250},
        {"POLISH", 1250},
        {"Hungarian", 1250},
        {"Slovak", 1250},
        {"Slovenian", 1250},
        {"Croatian", 1250},
        {"Romanian", 1250},
        {"Russian", 1251},
        {"Ukrainian", 1251},
        {"Bulgarian", 1251},
        {"Serbian", 1251},
        {"Greek", 1253},
        {"Turkish", 1254},
        {"Hebrew", 1255},
        {"Arabic", 1256},
        {"Estonian", 1257},
        {"Latvian", 1257},
        {"Lithuanian", 1257},
        {"Vietnamese", 1258},
        {"English", 1252},
        {"German", 1252},
        {"French", 1252},
        {"", 1252},
        {"Klingon", 1252},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codePageForLanguage(c.language), c.expected) << c.language;
}

TEST(CodePageForLanguage, TheEnvironmentOverridesWithANumber) {
    {
        CodePageOverride override("1251");
        EXPECT_EQ(codePageForLanguage("Japanese"), 1251);
    }
    {
        // A value that is not a number is passed over, so the table decides again.
        CodePageOverride override("not a number");
        EXPECT_EQ(codePageForLanguage("Japanese"), 932);
    }
}

TEST(DecodeSourceText, ConvertsLegacyCodePagesToUtf8) {
    ::unsetenv("CHROMASET_CODEPAGE");
    const struct {
        std::string bytes;
        std::string language;
        std::string expected;
    } cases[] = {
        {"\x93\xfa\x96\x7b\x8c\xea\r\n", "JAPANESE", "日本語\r\n"},
        {"\x83\x76\x83\x8D\x83\x74\x83\x40\x83\x43\x83\x8B", "Japanese", "プロファイル"},
        {"caf\xe9 \x80 5", "French", "café € 5"},
        {"caf\xe9", "English", "café"},
        {"\xcf\xf0\xe8\xe2\xe5\xf2", "Russian", "Привет"},
        {"\xc4\xe5\xed", "Greek", "Δεν"},
        {"\xc4\xe4", "German", "Ää"},
    };
    // None of these byte rows is valid UTF-8; one that was would be kept as it is and would never
    // reach the code page. The language then decides the reading: byte C4 is a Greek capital delta
    // in one row and a German Ä in another.
    for (const auto& c : cases) {
        EXPECT_EQ(decodeSourceText(c.bytes, c.language, decoder), c.expected) << c.language;
    }
}

TEST(DecodeSourceText, KeepsUtf8AsItIsAndDropsItsBom) {
    const std::string utf8 = "日本語 café €\r\n";
    // Validity is tested before the language counts. Converted from 932 or 1252, these same bytes
    // would turn into other characters.
    EXPECT_EQ(decodeSourceText(utf8, "Japanese", decoder), utf8);
    EXPECT_EQ(decodeSourceText(utf8, "English", decoder), utf8);
    EXPECT_EQ(decodeSourceText("\xEF\xBB\xBF" + utf8, "Japanese", decoder), utf8);
    EXPECT_EQ(decodeSourceText("\xEF\xBB\xBF", "English", decoder), "");
    EXPECT_EQ(decodeSourceText("", "English", decoder), "");
    EXPECT_EQ(decodeSourceText("plain ascii", "Korean", decoder), "plain ascii");
}

TEST(DecodeSourceText, TheOverrideChoosesTheCodePage) {
    CodePageOverride override("1252");
    // In code page 932 the byte E9 opens a two-byte character and could not give é by itself, so
    // the result shows that 1252 was used in spite of the language.
    EXPECT_EQ(decodeSourceText("caf\xe9", "Japanese", decoder), "café");
}

TEST(DecodeSourceText, AlwaysGivesValidUtf8) {
    // Bytes that break off inside a character or fit no encoding: 81 alone is only the first half
    // of a character in 932, and FF never occurs in UTF-8, not even after a BOM. Only the validity
    // of the result is checked, not which replacement is chosen.
    const std::string samples[] = {"\xff\xfe\x81", "\x81", "\x82\xa0\xff", "\xEF\xBB\xBF\xff"};
    for (const char* language : {"Japanese", "English", "Korean", "Thai", "Chinese"}) {
        for (const auto& bytes : samples) {
            EXPECT_TRUE(isValidUtf8(decodeSourceText(bytes, language, decoder))) << language;
        }
    }
}

TEST(IsValidUtf8, RejectsMalformedSequences) {
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_TRUE(isValidUtf8("ascii"));
    EXPECT_TRUE(isValidUtf8("é€𝄞"));
    // In order: a stray continuation byte, a slash written overlong in two and in three bytes, the
    // surrogate U+D800, U+110000 just past the last code point, a three-byte character missing its
    // end, and a five-byte form.
    for (const std::string bad : {"\x80", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80",
                                  "\xf4\x90\x80\x80", "\xe2\x82", "\xf8\x88\x80\x80\x80"}) {
        EXPECT_FALSE(isValidUtf8(bad));
    }
}

TEST(ReadFileBytes, ReadsWholeFilesAndNothingElse) {
    test::TempFolder temp;
    // The length is given because construction from the literal alone would stop at the NUL and
    // leave just "a".
    const std::string content("a\0b\r\n", 5);
    test::writeFile(temp / "f.txt", content);
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0644), 0);
    EXPECT_EQ(disk.readFile(temp / "f.txt"), content);
    EXPECT_FALSE(disk.readFile(temp / "missing"));
    EXPECT_FALSE(disk.readFile(temp.path()));
    // Nothing writes to this pipe, so a plain blocking open for reading would hang the test here;
    // readFile has to turn it away without waiting.
    EXPECT_FALSE(disk.readFile(temp / "pipe"));
}

}  // namespace
}  // namespace chromaset
