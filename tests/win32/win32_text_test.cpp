// SPDX-License-Identifier: MIT
// The Windows text services: code pages, the regional number separators, and the case rule,
// checked against what the registry and the file system themselves take for the same name.
#include "platform/win32/text/win32_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../conformance/backends.h"
#include "core/tree/number_format.h"
#include "platform/win32/registry/win32_registry.h"
#include "platform/win32/wide_text.h"

namespace chromaset {
namespace {

TEST(Win32TextDecoder, ReadsLegacyCodePagesAndUtf8) {
    const Win32TextDecoder decoder;
    EXPECT_EQ(decoder.decode("Gr\xFC\xDF", 1252), "Gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(decoder.decode("\x82\xA0\x83\x76", 932), "\xE3\x81\x82\xE3\x83\x97");  // あプ
    EXPECT_EQ(decoder.decode("\xC8\xE2\xE0\xED", 1251), "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD");
    // A code page the system lacks reads as 1252.
    EXPECT_EQ(decoder.decode("\xE9", 99999), "\xC3\xA9");
    // UTF-8: an invalid byte becomes U+FFFD.
    EXPECT_EQ(decoder.decode("a\xFF"
                             "b",
                             kUtf8CodePage),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(decoder.decode("", 932), "");
}

TEST(Win32NumberFormat, TakesTheSeparatorsOfTheLocale) {
    const Win32NumberFormat english(L"en-US");
    EXPECT_EQ(english.groupingSeparator(), ",");
    EXPECT_EQ(english.decimalSeparator(), ".");
    const Win32NumberFormat german(L"de-DE");
    EXPECT_EQ(german.groupingSeparator(), ".");
    EXPECT_EQ(german.decimalSeparator(), ",");
    EXPECT_EQ(formatGrouped(1234567.891, 2, german), "1.234.567,89");
    // The user's own locale gives some separator for decimals.
    EXPECT_FALSE(Win32NumberFormat().decimalSeparator().empty());
}

// Pairs of names and whether the case rule takes them for one name.
struct CasePair {
    const char* a;
    const char* b;
    bool same;
};

const CasePair kCasePairs[] = {
    {"Glossy", "GLOSSY", true},
    {"\xC3\xA4", "\xC3\x84", true},       // ä Ä
    {"\xC3\xBF", "\xC5\xB8", true},       // ÿ Ÿ
    {"\xC5\xA1", "\xC5\xA0", true},       // š Š
    {"\xD0\xB6", "\xD0\x96", true},       // ж Ж
    {"\xCF\x83", "\xCE\xA3", true},       // σ Σ
    {"\xC3\x9F", "SS", false},            // ß is not SS: nothing changes length
    {"\xC3\x9F", "\xE1\xBA\x9E", false},  // ß and ẞ stay apart
    {"k", "\xE2\x84\xAA", false},         // k and the Kelvin sign stay apart
    {"i", "\xC4\xB0", false},             // i and İ: no Turkish rule
    {"\xEF\xAC\x80", "FF", false},        // the ligature ﬀ
};

TEST(Win32CaseRule, FoldsAsCompareStringOrdinalIgnoresCase) {
    for (const CasePair& pair : kCasePairs) {
        const std::wstring a = win32::wide(pair.a), b = win32::wide(pair.b);
        const bool ordinal = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
        const bool folded = win32FoldName(pair.a) == win32FoldName(pair.b);
        EXPECT_EQ(folded, ordinal) << pair.a << " / " << pair.b;
        EXPECT_EQ(folded, pair.same) << pair.a << " / " << pair.b;
    }
}

TEST(Win32CaseRule, MatchesWhatTheRegistryTakesForOneKey) {
    const conformance::Scratch scratch;
    std::unique_ptr<RegistryHive> hive = conformance::makeScratchHive(scratch);
    for (const CasePair& pair : kCasePairs) {
        const std::string base = std::string("Case-") + pair.a;
        std::unique_ptr<RegistryKey> key;
        ASSERT_EQ(hive->createKey(base, kKeyReadWriteAccess, key), kRegSuccess) << pair.a;
        const bool found =
            hive->openKey(std::string("Case-") + pair.b, kKeyReadWriteAccess, key) == kRegSuccess;
        EXPECT_EQ(found, pair.same) << pair.a << " / " << pair.b;
        hive->deleteKeyTree(base);
    }
}

TEST(Win32CaseRule, MatchesWhatTheFileSystemTakesForOneFile) {
    const conformance::Scratch scratch;
    for (const CasePair& pair : kCasePairs) {
        const std::string a = scratch / (std::string("case-") + pair.a);
        conformance::writeFile(a, "x");
        const std::wstring b = win32::longPath(scratch / (std::string("case-") + pair.b));
        const bool found = GetFileAttributesW(b.c_str()) != INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(found, pair.same) << pair.a << " / " << pair.b;
        DeleteFileW(win32::longPath(a).c_str());
    }
}

}  // namespace
}  // namespace chromaset
