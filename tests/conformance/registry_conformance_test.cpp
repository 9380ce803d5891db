// SPDX-License-Identifier: MIT
// The registry's edge cases, the same on every platform's hive: key paths, letter case, value
// types and exact byte counts, status codes, and the installer's read and write helpers over
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "backends.h"
#include "core/util/registry/registry_util.h"

namespace chromaset::conformance {
namespace {

// Runs one set of registry checks against a new scratch hive per test. Keys are created through a
// helper that records a failure itself, opened through one that hands the status back to be
// checked, and then read, enumerated or deleted. The byte-count suite derives from the same
// fixture, so each of its cases has a hive of its own too. The last test writes and reads through
// the installer's helpers and uses raw key calls on the same hive to see what they stored.
class RegistryConformance : public ::testing::Test {
  protected:
    std::unique_ptr<RegistryKey> create(const std::string& path) {
        std::unique_ptr<RegistryKey> key;
        // EXPECT and not ASSERT, since a fatal assertion can't stand in a function that returns a
        // value; the test goes on after a failure here.
        EXPECT_EQ(hive->createKey(path, kKeyReadWriteAccess, key), kRegSuccess) << path;
        return key;
    }
    int32_t open(const std::string& path, std::unique_ptr<RegistryKey>& key) {
        return hive->openKey(path, kKeyReadWriteAccess, key);
    }
    // An unopenable key gives an empty list, the same as a key with no children. Enumeration ends
    // at the first status other than success.
    std::vector<std::string> subKeys(const std::string& path) {
        std::unique_ptr<RegistryKey> key;
        std::vector<std::string> names;
        if (open(path, key) != kRegSuccess) return names;
        std::string name;
        for (uint32_t i = 0; key->enumSubKey(i, name) == kRegSuccess; ++i) names.push_back(name);
        return names;
    }

    // Declared before the hive, so it exists when makeScratchHive takes it and is destroyed only
    // after the hive is gone.
    Scratch scratch;
    std::unique_ptr<RegistryHive> hive = makeScratchHive(scratch);
};

TEST_F(RegistryConformance, KeyPathsCreateTheirParentsAndPassOverEmptyLevels) {
    create("A\\B\\C");
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(open("A\\B", key), kRegSuccess);
    EXPECT_EQ(open("A\\B\\C\\", key), kRegSuccess);
    EXPECT_EQ(open("A\\\\B\\C", key), kRegSuccess);
    // A\B exists and only the last level is missing; opening must report that and not create it.
    EXPECT_EQ(open("A\\B\\D", key), kRegNotFound);
    // A leading backslash names nothing and creates nothing.
    EXPECT_EQ(hive->createKey("\\X", kKeyReadWriteAccess, key), kRegBadPathname);
    // Looks for X without the backslash, to show that the refused call didn't create it at the
    // root after all.
    EXPECT_EQ(open("X", key), kRegNotFound);
}

TEST_F(RegistryConformance, KeyNamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    // Ä/ä, Ÿ/ÿ and Š/š as well as ASCII.
    create("Top\\Mixed\xC3\x84Name");
    // The three pairs lie at different distances: Ä to ä is U+00C4 to U+00E4, Š to š is U+0160 to
    // U+0161, but Ÿ to ÿ goes down from U+0178 to U+00FF. Adding a fixed 32, as for ASCII, would
    // miss the last two.
    create("Top\\\xC5\xB8Key");
    create("Top\\\xC5\xA0ka");
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(open("TOP\\mixed\xC3\xA4name", key), kRegSuccess);
    EXPECT_EQ(open("top\\\xC3\xBFKEY", key), kRegSuccess);
    EXPECT_EQ(open("top\\\xC5\xA1KA", key), kRegSuccess);
    // Goes through the existing keys under another spelling, so only Below is new; a second Mixed
    // key would show up in the list.
    create("TOP\\MIXED\xC3\xA4NAME\\Below");
    // Each once, in the spelling of its creation (the order is the store's own).
    std::vector<std::string> names = subKeys("Top");
    // Sorting is by bytes, which gives the expected order: M is 0x4D, then C5 A0, then C5 B8.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Mixed\xC3\x84Name", "\xC5\xA0ka", "\xC5\xB8Key"}));
}

TEST_F(RegistryConformance, ValueNamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    auto key = create("K");
    ASSERT_EQ(key->setValue("MyValue", REG_SZ, std::string("a\0", 2)), kRegSuccess);
    // The same value under another spelling: the data is replaced while the name stays, so index 0
    // holds MyValue with "b" and index 1 is already past the end.
    ASSERT_EQ(key->setValue("MYVALUE", REG_SZ, std::string("b\0", 2)), kRegSuccess);
    std::string name, data;
    uint32_t type = 0;
    ASSERT_EQ(key->enumValue(0, name, type, data), kRegSuccess);
    EXPECT_EQ(name, "MyValue");
    EXPECT_EQ(data, std::string("b\0", 2));
    EXPECT_EQ(key->enumValue(1, name, type, data), kRegNoMoreItems);
}

struct StoredCase {
    // Used both as the value's name in the hive and, with its separators replaced, as the test's
    // name, so it must be unique among the cases.
    const char* what;
    uint32_t type;
    std::string data;
};

class StoredBytes : public RegistryConformance, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredBytes, ReadBackWithTheirTypeAndExactByteCount) {
    auto key = create("Values");
    const StoredCase& stored = GetParam();
    ASSERT_EQ(key->setValue(stored.what, stored.type, stored.data), kRegSuccess);
    // No case is 99 bytes long, so a size that was never written fails the comparison, even for
    // the cases that expect 0.
    uint32_t type = 0, size = 99;
    std::string data;
    ASSERT_EQ(key->queryValueInfo(stored.what, type, size), kRegSuccess);
    EXPECT_EQ(type, stored.type);
    EXPECT_EQ(size, stored.data.size());
    ASSERT_EQ(key->queryValue(stored.what, type, data), kRegSuccess);
    EXPECT_EQ(data, stored.data);
}

// Literals holding a NUL pass their length, as the string would otherwise end at the first one.
// The cases with no, one or several final NULs show that none is added or trimmed. Non-ASCII text
// counts bytes: "wört" is five with its two-byte ö, six with the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredBytes,
    ::testing::Values(StoredCase{"empty string", REG_SZ, ""},
                      StoredCase{"one NUL", REG_SZ, std::string("\0", 1)},
                      StoredCase{"text and NUL", REG_SZ, std::string("abc\0", 4)},
                      StoredCase{"no final NUL", REG_SZ, "abc"},
                      StoredCase{"extra NULs", REG_SZ, std::string("abc\0\0\0", 6)},
                      StoredCase{"embedded NUL", REG_SZ, std::string("a\0b\0", 4)},
                      StoredCase{"non-ASCII", REG_SZ, std::string("w\xC3\xB6rt\0", 6)},
                      StoredCase{"expand", REG_EXPAND_SZ, std::string("%PATH%\0", 7)},
                      StoredCase{"multi", REG_MULTI_SZ, std::string("a\0bc\0\0", 6)},
                      StoredCase{"dword", REG_DWORD, std::string("\x07\0\0\0", 4)},
                      StoredCase{"qword", REG_QWORD, std::string("\x01\0\0\0\0\0\0\x80", 8)},
                      StoredCase{"binary", REG_BINARY, std::string("\x01\x02\xFF", 3)},
                      StoredCase{"none", REG_NONE, std::string()}),
    [](const ::testing::TestParamInfo<StoredCase>& info) {
        // Test names may hold only letters, digits and underscores, so "non-ASCII" becomes
        // non_ASCII.
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ' || c == '-') c = '_';
        return name;
    });

TEST_F(RegistryConformance, MissingKeysAndValuesGiveNotFound) {
    auto key = create("K");
    uint32_t type = 0, size = 0;
    std::string data;
    EXPECT_EQ(key->queryValueInfo("absent", type, size), kRegNotFound);
    EXPECT_EQ(key->queryValue("absent", type, data), kRegNotFound);
    EXPECT_EQ(key->deleteValue("absent"), kRegNotFound);
    std::unique_ptr<RegistryKey> missing;
    // Here the parent is missing as well, and the status is the same as for a missing last level.
    EXPECT_EQ(open("Nowhere\\Deeper", missing), kRegNotFound);
    EXPECT_EQ(hive->deleteKeyTree("Nowhere"), kRegNotFound);
}

TEST_F(RegistryConformance, DeletingAKeyTreeTakesEverythingBelowIt) {
    create("T\\A\\B")->setValue("v", REG_SZ, std::string("x\0", 2));
    create("T\\Keep");
    // The lower-case path must reach the key created as A, and the sibling Keep must survive.
    ASSERT_EQ(hive->deleteKeyTree("T\\a"), kRegSuccess);
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(open("T\\A\\B", key), kRegNotFound);
    EXPECT_EQ(open("T\\A", key), kRegNotFound);
    EXPECT_EQ(subKeys("T"), std::vector<std::string>{"Keep"});
}

TEST_F(RegistryConformance, TheInstallersHelpersReadWhatTheyWrite) {
    const std::string path = "Software\\Corvane\\Install";
    writeRegValue(path, *hive, "destPath", "C:\\Target\\");
    // Read under another spelling, so the helper's lookup ignores case as the hive does.
    EXPECT_EQ(readRegValue(path, *hive, "DESTPATH"), "C:\\Target\\");
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(open(path, key), kRegSuccess);
    uint32_t type = 0, size = 0;
    ASSERT_EQ(key->queryValueInfo("destPath", type, size), kRegSuccess);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 11u);  // the text and its NUL
    // Written with raw calls to get types and lengths that the text written above doesn't have. A
    // DWORD comes back as decimal text, its lowest byte first: 07 00 00 00 reads as "7".
    key->setValue("count", REG_DWORD, std::string("\x07\0\0\0", 4));
    key->setValue("empty", REG_SZ, "");
    key->setValue("multi", REG_MULTI_SZ, std::string("a\0\0", 3));
    EXPECT_EQ(readRegValue(path, *hive, "count"), "7");
    // A zero-length string, a multi-string, a missing value and a missing key all read as "-1", so
    // a caller can't tell them apart by the result.
    EXPECT_EQ(readRegValue(path, *hive, "empty"), "-1");
    EXPECT_EQ(readRegValue(path, *hive, "multi"), "-1");
    EXPECT_EQ(readRegValue(path, *hive, "missing"), "-1");
    EXPECT_EQ(readRegValue("Software\\Missing", *hive, "destPath"), "-1");
    deleteRegValue(path, *hive, "destPath");
    EXPECT_EQ(readRegValue(path, *hive, "destPath"), "-1");
}

}  // namespace
}  // namespace chromaset::conformance
