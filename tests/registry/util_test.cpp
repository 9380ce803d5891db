// SPDX-License-Identifier: MIT
// RegistryUtil over a real hive file: what each helper stores and what a read gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "core/util/registry/registry_util.h"
#include "core/util/text/event_log.h"
#include "platform/registry/sqlite_hive.h"
#include "support/temp_folder.h"

namespace chromaset {
namespace {

using namespace std::string_literals;
// Checks the registry helpers against a real hive file, from two sides. A test either writes
// through the helper and looks at the raw type and bytes with stored(), or plants raw bytes with
// store() and looks at the text that readRegValue gives. Later tests compare a dump of the whole
// hive, or the event log, before and after an operation. The last hive test opens a second
// connection to the same file to show what a reader sees during a foreign write.
constexpr std::string_view kKey = "Software\\Corvane\\Install\\";

class RegistryUtilTest : public ::testing::Test {
  protected:
    // Declared before the hive because members are built in this order: the hive file lies in this
    // folder. Destruction runs in reverse, so the hive closes before the folder goes.
    test::TempFolder folder;
    std::unique_ptr<RegistryHive> hive = openSqliteHive(folder / "hkcu.sqlite");

    // Reads past readRegValue, so the terminator and the type stay visible. A failure comes back
    // as a marker text, which lets one EXPECT_EQ tell a missing key from a missing value.
    std::string stored(std::string_view name, uint32_t& type) {
        std::unique_ptr<RegistryKey> key;
        std::string data;
        // Gives the caller's uninitialised variable a defined value even when the key cannot be
        // opened.
        type = 99;
        if (hive->openKey(kKey, kKeyReadWriteAccess, key) != kRegSuccess) return "<no key>";
        if (key->queryValue(name, type, data) != kRegSuccess) return "<no value>";
        return data;
    }
    // Goes past writeRegValue, which would add a terminator, so that a test can plant any type
    // with any bytes. A failed ASSERT leaves only this helper; the calling test runs on.
    void store(std::string_view name, uint32_t type, const std::string& data) {
        std::unique_ptr<RegistryKey> key;
        ASSERT_EQ(hive->createKey(kKey, kKeyReadWriteAccess, key), kRegSuccess);
        ASSERT_EQ(key->setValue(name, type, data), kRegSuccess);
    }
};

TEST_F(RegistryUtilTest, TextIsStoredWithOneNulAndReadBack) {
    writeRegValue(kKey, *hive, "v", "abc");
    uint32_t type;
    // The s suffix keeps the NUL inside the literal, so four bytes are compared. A plain C string
    // would end at "abc".
    EXPECT_EQ(stored("v", type), "abc\0"s);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(readRegValue(kKey, *hive, "v"), "abc");
}

TEST_F(RegistryUtilTest, Utf8TextPassesThroughUnchanged) {
    const std::string text = "Grüße, 日本語 ✓";
    writeRegValue(kKey, *hive, "Sprache", text);
    uint32_t type;
    EXPECT_EQ(stored("Sprache", type), text + '\0');
    // The value was written as "Sprache": names are found without regard to case.
    EXPECT_EQ(readRegValue(kKey, *hive, "sprache"), text);
}

// One row of the table below: raw data to plant and, in read, the text expected back. The data is
// a std::string because many rows hold NULs.
struct StoredCase {
    const char* what;
    uint32_t type;
    std::string data;
    std::string read;
};

// Joins the hive fixture with the table. GoogleTest builds a new fixture object for each row, so
// no row sees a value planted by another.
class StoredValueRead : public RegistryUtilTest,
                        public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValueRead, GivesTheDocumentedText) {
    store("v", GetParam().type, GetParam().data);
    EXPECT_EQ(readRegValue(kKey, *hive, "v"), GetParam().read) << GetParam().what;
}

// A REG_SZ loses all its final NULs and reads "-1" if nothing is left. A REG_DWORD of up to four
// bytes is little-endian with the absent high bytes taken as zero: 01 02 03 gives 1 + 2*256 +
// 3*65536 = 197121. Four bytes are read as signed, so fe ff ff ff gives -2, and a fifth byte makes
// the read "-1".
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValueRead,
    ::testing::Values(StoredCase{"extra NULs stripped", REG_SZ, "abc\0\0\0"s, "abc"},
                      StoredCase{"size 0", REG_SZ, ""s, "-1"},
                      StoredCase{"only a NUL", REG_SZ, "\0"s, "-1"},
                      StoredCase{"no terminator keeps its last byte", REG_SZ, "x2"s, "x2"},
                      StoredCase{"one character without terminator", REG_SZ, "x"s, "x"},
                      StoredCase{"one character and its terminator", REG_SZ, "a\0"s, "a"},
                      StoredCase{"embedded NUL kept", REG_SZ, "a\0b\0"s, "a\0b"s},
                      StoredCase{"dword 7", REG_DWORD, "\x07\0\0\0"s, "7"},
                      StoredCase{"dword 0", REG_DWORD, "\0\0\0\0"s, "0"},
                      StoredCase{"dword read as signed", REG_DWORD, "\xfe\xff\xff\xff"s, "-2"},
                      StoredCase{"dword 2^31-1", REG_DWORD, "\xff\xff\xff\x7f"s, "2147483647"},
                      StoredCase{"dword too long", REG_DWORD, "\1\0\0\0\0"s, "-1"},
                      StoredCase{"dword in two bytes", REG_DWORD, "\x07\0"s, "7"},
                      StoredCase{"dword in three bytes", REG_DWORD, "\x01\x02\x03"s, "197121"},
                      StoredCase{"dword of size 0", REG_DWORD, ""s, "0"},
                      StoredCase{"expand_sz refused", REG_EXPAND_SZ, "x\0"s, "-1"},
                      StoredCase{"multi_sz refused", REG_MULTI_SZ, "a\0b\0\0"s, "-1"},
                      StoredCase{"binary refused", REG_BINARY, "\x31\0"s, "-1"}),
    [](const ::testing::TestParamInfo<StoredCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a case name, and each name must
        // be unique. "dword 2^31-1" becomes "dword_2_31_1", so two descriptions must differ in
        // more than punctuation.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(RegistryUtilTest, MissingKeyOrValueReadsMinusOne) {
    EXPECT_EQ(readRegValue(kKey, *hive, "v"), "-1");
    // Creates the key with a different value, so the next read gets past the key and fails on the
    // value.
    writeRegValue(kKey, *hive, "other", "x");
    EXPECT_EQ(readRegValue(kKey, *hive, "v"), "-1");
    EXPECT_EQ(readRegValue("Software\\Nowhere", *hive, "other"), "-1");
}

// The text is parsed as a number first: spaces are dropped, so " 2 5 8 " is 258 = 0x0102 and is
// stored as 02 01 00 00, and &H marks hexadecimal. "-1" and "4294967295" end in the same four
// bytes.
TEST_F(RegistryUtilTest, DwordIsStoredAsFourLittleEndianBytesOfTheNumericValue) {
    struct {
        const char* text;
        std::string bytes;
    } cases[] = {{"7", "\x07\0\0\0"s},
                 {"0", "\0\0\0\0"s},
                 {"&H10", "\x10\0\0\0"s},
                 {" 2 5 8 ", "\x02\x01\0\0"s},
                 {"-1", "\xff\xff\xff\xff"s},
                 {"2.5", "\x02\0\0\0"s},
                 {"4294967295", "\xff\xff\xff\xff"s}};
    for (const auto& c : cases) {
        writeRegValue(kKey, *hive, "d", c.text, REG_DWORD);
        uint32_t type;
        EXPECT_EQ(stored("d", type), c.bytes) << c.text;
        EXPECT_EQ(type, REG_DWORD);
    }
    // This is 2^32, one more than four bytes can hold, and nothing is stored for it.
    writeRegValue(kKey, *hive, "big", "4294967296", REG_DWORD);
    uint32_t type;
    EXPECT_EQ(stored("big", type), "<no value>");
}

// A caller cannot tell from the status that a type was passed over: kRegSuccess comes back
// although no value appears. Only the null key gives an error here.
TEST_F(RegistryUtilTest, OtherTypesWriteNothingWithStatusZero) {
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(hive->createKey(kKey, kKeyReadWriteAccess, key), kRegSuccess);
    EXPECT_EQ(writeOpenKeyValue(key.get(), "v", REG_BINARY, "x"), kRegSuccess);
    EXPECT_EQ(writeOpenKeyValue(key.get(), "v", REG_EXPAND_SZ, "x"), kRegSuccess);
    uint32_t type;
    EXPECT_EQ(stored("v", type), "<no value>");
    EXPECT_EQ(writeOpenKeyValue(nullptr, "v", REG_SZ, "x"), kRegInvalidHandle);
}

TEST_F(RegistryUtilTest, WritingCreatesTheWholePath) {
    writeRegValue("A\\B\\C\\D", *hive, "v", "1");
    std::unique_ptr<RegistryKey> key;
    for (const char* path : {"A", "A\\B", "A\\B\\C", "A\\B\\C\\D"})
        EXPECT_EQ(hive->openKey(path, kKeyReadWriteAccess, key), kRegSuccess) << path;
    // Other case and a final backslash still lead to the same key and value.
    EXPECT_EQ(readRegValue("a\\b\\c\\d\\", *hive, "V"), "1");
}

// Every key and value of the hive, as "path|name|type|bytes" lines.
std::string wholeHive(RegistryHive& hive, const std::string& path = "") {
    std::unique_ptr<RegistryKey> key;
    if (hive.openKey(path, kKeyReadWriteAccess, key) != kRegSuccess) return "<unreadable>";
    // The key gets its own line even without values, so a dump also shows empty keys being added
    // or lost.
    std::string out = "[" + path + "]\n", name, data;
    uint32_t type = 0;
    // Any status but success ends the list, so an enumeration error looks like the end of the
    // values.
    for (uint32_t i = 0; key->enumValue(i, name, type, data) == kRegSuccess; ++i)
        out += path + "|" + name + "|" + std::to_string(type) + "|" + data + "\n";
    std::vector<std::string> subKeys;
    for (uint32_t i = 0; key->enumSubKey(i, name) == kRegSuccess; ++i) subKeys.push_back(name);
    for (const std::string& sub : subKeys)
        out += wholeHive(hive, path.empty() ? sub : path + "\\" + sub);
    return out;
}

TEST_F(RegistryUtilTest, DeleteRemovesOnlyTheNamedValue) {
    writeRegValue(kKey, *hive, "v", "1");
    writeRegValue(kKey, *hive, "w", "2");
    deleteRegValue(kKey, *hive, "V");
    EXPECT_EQ(readRegValue(kKey, *hive, "v"), "-1");
    EXPECT_EQ(readRegValue(kKey, *hive, "w"), "2");
    uint32_t type;
    // readRegValue also answers "-1" for a value it refuses, so the raw look is what proves the
    // value gone.
    EXPECT_EQ(stored("v", type), "<no value>");
}

TEST_F(RegistryUtilTest, DeletingWhatIsMissingChangesNothing) {
    writeRegValue(kKey, *hive, "w", "2");
    const std::string before = wholeHive(*hive);
    // Without this check, two equally empty or unreadable dumps would pass the comparison below.
    ASSERT_NE(before.find("|w|1|2"), std::string::npos) << before;
    const std::string log = folder / "events.log";
    ASSERT_TRUE(openEventLog(log));
    deleteRegValue(kKey, *hive, "v");              // missing value
    deleteRegValue("Software\\Gone", *hive, "v");  // missing key
    deleteRegValue(kKey, *hive, "");               // missing default value
    openEventLog("");
    EXPECT_EQ(wholeHive(*hive), before);
    std::unique_ptr<RegistryKey> key;
    // Deleting under a missing key must not create that key on the way.
    EXPECT_EQ(hive->openKey("Software\\Gone", kKeyReadWriteAccess, key), kRegNotFound);
    const std::string text = test::readFile(log);
    // One line for each of the three deletes, although none found anything.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_NE(text.find("delete \"Software\\Gone\" value \"v\": not there"), std::string::npos)
        << text;
}

TEST_F(RegistryUtilTest, CreateKeyMakesTheWholePathAndKeepsWhatIsThere) {
    writeRegValue("Software\\New", *hive, "keep", "1");
    createRegKey("Software\\New\\Deep", *hive);
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(hive->openKey("Software\\New\\Deep", kKeyReadWriteAccess, key), kRegSuccess);
    createRegKey("Software\\New", *hive);
    EXPECT_EQ(readRegValue("Software\\New", *hive, "keep"), "1");
    // The added '\0' is the stored terminator of "1", since the dump prints data as raw bytes.
    EXPECT_EQ(wholeHive(*hive), "[]\n[Software]\n[Software\\New]\nSoftware\\New|keep|1|1"s + '\0' +
                                    "\n[Software\\New\\Deep]\n");
}

TEST_F(RegistryUtilTest, WritesAndDeletesAreLoggedWithOneSpellingOfTheKey) {
    const std::string log = folder / "events.log";
    ASSERT_TRUE(openEventLog(log));
    // With and without the final backslash, with the hive's root name and without one.
    writeRegValue(kKey, *hive, "resultValue", "1");
    // Takes effect for later log lines only: the first write is logged without the root name, the
    // next two operations with it.
    hive->setRootName("HKCU");
    writeRegValue("Software\\Corvane\\Install", *hive, "resultValue", "2");
    deleteRegValue(kKey, *hive, "resultValue");
    openEventLog("");
    const std::string text = test::readFile(log);
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Cuts each line after the first space found at index 11 or later, which leaves the part that
    // starts with "registry:".
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(' ', 11) + 1));
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "registry: write \"Software\\Corvane\\Install\" value \"resultValue\" = \"1\" (REG_SZ)",
            "registry: write \"HKCU\\Software\\Corvane\\Install\" value \"resultValue\" = \"2\" "
            "(REG_SZ)",
            "registry: delete \"HKCU\\Software\\Corvane\\Install\" value \"resultValue\""}));
}

// A key reader reads from one state of the hive: what another process writes meanwhile is
// not seen half. Its reads are those of readRegValue, the missing key's included.
TEST_F(RegistryUtilTest, KeyReaderSeesOneStateWhileAnotherHiveWrites) {
    ASSERT_EQ(writeRegValue(kKey, *hive, "NUM", "1"), kRegSuccess);
    ASSERT_EQ(writeRegValue(kKey, *hive, "1", "old"), kRegSuccess);
    // A second connection to the same file stands in for the other process.
    std::unique_ptr<RegistryHive> other = openSqliteHive(folder / "hkcu.sqlite");
    {
        RegistryKeyReader reader(kKey, *hive);
        EXPECT_EQ(reader.read("NUM"), "1");
        // Another connection rewrites the list in one transaction while the reader reads.
        {
            RegistryTransaction rewrite(*other);
            ASSERT_FALSE(rewrite.begun());
            writeRegValue(kKey, *other, "NUM", "2");
            writeRegValue(kKey, *other, "1", "new");
            writeRegValue(kKey, *other, "2", "added");
            // A false result is success here: the committed values are read back further down.
            ASSERT_FALSE(rewrite.commit());
        }
        // The commit has already happened, yet this reader keeps to the state it began with: the
        // old text, and no value "2".
        EXPECT_EQ(reader.read("1"), "old");
        EXPECT_EQ(reader.read("2"), "-1");
        EXPECT_EQ(reader.read(""), "-1");
    }
    RegistryKeyReader after(kKey, *hive);
    EXPECT_EQ(after.read("NUM"), "2");
    EXPECT_EQ(after.read("1"), "new");
    EXPECT_EQ(after.read("2"), "added");
    // A reader can be built on a key that does not exist; its reads then give "-1".
    RegistryKeyReader missing("Software\\Nowhere", *hive);
    EXPECT_EQ(missing.read("NUM"), "-1");
    // A write while readers are open is kept: it ends their shared state.
    EXPECT_EQ(writeRegValue(kKey, *hive, "3", "more"), kRegSuccess);
    // Read through the other connection, so the write has reached the file and is not merely
    // visible to its own hive.
    EXPECT_EQ(readRegValue(kKey, *other, "3"), "more");
    EXPECT_EQ(after.read("3"), "more");
}

// Only the run of NULs at the end goes: "a\0b" keeps its inner one, and a text of nothing but NULs
// becomes empty.
TEST(StripTrailingNuls, RemovesOnlyTheNulsAtTheEnd) {
    EXPECT_EQ(stripTrailingNuls("abc\0\0"s), "abc");
    EXPECT_EQ(stripTrailingNuls("\0\0"s), "");
    EXPECT_EQ(stripTrailingNuls("a\0b"s), "a\0b"s);
    EXPECT_EQ(stripTrailingNuls(""), "");
    EXPECT_EQ(stripTrailingNuls("abc"), "abc");
}

}  // namespace
}  // namespace chromaset
