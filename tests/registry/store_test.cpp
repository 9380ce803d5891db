// SPDX-License-Identifier: MIT
// The SQLite hive store: key paths, names, enumeration order, exact bytes and status codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/registry/sqlite_hive.h"
#include "support/temp_folder.h"

namespace chromaset {
namespace {

using namespace std::string_literals;

// Runs the store through its hive and key interfaces on a fresh file for each fixture test and
// compares status codes, names and bytes. The members depend on their order: the folder is made
// first and the hive last, so on the way out the hive closes before its folder goes. Tests build
// keys with create, which expects success, and probe with open, which hands the status back;
// subKeys and valueNames turn enumeration into lists that can be compared whole. Constructing the
// hive makes no file; the first successful createKey does. The last test leaves the fixture aside
// and checks how the hive paths are chosen.
class HiveStoreTest : public ::testing::Test {
  protected:
    test::TempFolder folder;
    std::string file = folder / "hkcu.sqlite";
    std::unique_ptr<RegistryHive> hive = openSqliteHive(file);

    // Uses EXPECT because gtest's ASSERT cannot stand in a function that returns a value; after a
    // failure the test goes on with whatever key holds.
    std::unique_ptr<RegistryKey> create(std::string_view path) {
        std::unique_ptr<RegistryKey> key;
        EXPECT_EQ(hive->createKey(path, kKeyReadWriteAccess, key), kRegSuccess) << path;
        return key;
    }
    int32_t open(std::string_view path, std::unique_ptr<RegistryKey>& key) {
        return hive->openKey(path, kKeyReadWriteAccess, key);
    }
    std::vector<std::string> subKeys(std::string_view path) {
        std::unique_ptr<RegistryKey> key;
        std::vector<std::string> names;
        // A marker no test uses as a key name, so a key that cannot be opened differs from one
        // without subkeys, which gives an empty list.
        if (open(path, key) != kRegSuccess) return {"<no key>"};
        std::string name;
        for (uint32_t i = 0; key->enumSubKey(i, name) == kRegSuccess; ++i) names.push_back(name);
        return names;
    }
    std::vector<std::string> valueNames(RegistryKey& key) {
        std::vector<std::string> names;
        std::string name, data;
        uint32_t type;
        for (uint32_t i = 0; key.enumValue(i, name, type, data) == kRegSuccess; ++i)
            names.push_back(name);
        return names;
    }
};

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The mask drops the file type: a regular file's 0100600 becomes 0600.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST_F(HiveStoreTest, OpeningAndReadingCreateNothing) {
    const std::string deep = folder / "a/b/c/hkcu.sqlite";
    auto lazy = openSqliteHive(deep);
    std::unique_ptr<RegistryKey> key;
    // A missing file reads as an empty hive: a named key is not found, while the root, with the
    // empty path, opens and has no subkeys.
    EXPECT_EQ(lazy->openKey("Software", kKeyReadWriteAccess, key), kRegNotFound);
    ASSERT_EQ(lazy->openKey("", kKeyReadWriteAccess, key), kRegSuccess);
    std::string name;
    EXPECT_EQ(key->enumSubKey(0, name), kRegNoMoreItems);
    // The outermost missing folder stands for all the levels below it.
    EXPECT_FALSE(exists(folder / "a"));

    // Creating a key is what makes the file and its three missing folders, open to their owner
    // alone.
    ASSERT_EQ(lazy->createKey("Software", kKeyReadWriteAccess, key), kRegSuccess);
    EXPECT_EQ(modeOf(deep), 0600u);
    for (const char* level : {"a", "a/b", "a/b/c"}) EXPECT_EQ(modeOf(folder / level), 0700u);
}

TEST_F(HiveStoreTest, PathForms) {
    auto key = create("A\\B\\");
    // The value marks this key, so that the paths below prove to reach the same one and not merely
    // some key.
    ASSERT_EQ(key->setValue("v", REG_SZ, "x\0"s), kRegSuccess);
    // Doubled and trailing backslashes are ignored, but a leading one makes the path bad, even
    // when it is the whole path. A missing key is a different status.
    struct {
        const char* path;
        int32_t status;
    } cases[] = {{"A\\B", kRegSuccess},     {"A\\B\\", kRegSuccess},     {"A\\\\B", kRegSuccess},
                 {"a\\b\\\\", kRegSuccess}, {"\\A\\B", kRegBadPathname}, {"A\\C", kRegNotFound},
                 {"\\", kRegBadPathname}};
    for (const auto& c : cases) {
        std::unique_ptr<RegistryKey> opened;
        EXPECT_EQ(open(c.path, opened), c.status) << c.path;
        if (c.status != kRegSuccess) continue;
        uint32_t type, size;
        EXPECT_EQ(opened->queryValueInfo("v", type, size), kRegSuccess) << c.path;
    }
    // One name at each level shows that the extra backslashes made no key with an empty name.
    EXPECT_EQ(subKeys(""), std::vector<std::string>{"A"});
    EXPECT_EQ(subKeys("A"), std::vector<std::string>{"B"});
}

TEST_F(HiveStoreTest, LeadingBackslashCreatesNothing) {
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(hive->createKey("\\Software\\X", kKeyReadWriteAccess, key), kRegBadPathname);
    EXPECT_EQ(key, nullptr);
    // The path is refused before the file is made, so a bad path leaves no trace on disk.
    EXPECT_FALSE(exists(file));
}

TEST_F(HiveStoreTest, NamesOver255CharactersAreRefused) {
    std::unique_ptr<RegistryKey> key;
    const std::string ok(255, 'k');
    std::string umlauts;
    for (int i = 0; i < 255; ++i) umlauts += "ä";  // 510 bytes, 255 characters
    // The limit counts characters, not UTF-8 bytes: 255 umlauts pass with 510 bytes, and a 256th
    // character is refused in either alphabet.
    EXPECT_EQ(hive->createKey("S\\" + ok, kKeyReadWriteAccess, key), kRegSuccess);
    EXPECT_EQ(hive->createKey("S\\" + umlauts, kKeyReadWriteAccess, key), kRegSuccess);
    EXPECT_EQ(hive->createKey("S\\" + ok + "k", kKeyReadWriteAccess, key), kRegInvalidParameter);
    EXPECT_EQ(hive->createKey("S\\" + umlauts + "ä", kKeyReadWriteAccess, key),
              kRegInvalidParameter);
    // The two accepted names; the refused calls added nothing below "S".
    EXPECT_EQ(subKeys("S").size(), 2u);
}

TEST_F(HiveStoreTest, KeyNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    create("ÄpFel\\Ÿes\\Šum\\straße");
    // Folding may change a name's length: "straße" with 6 letters and "STRASSE" with 7 both fold
    // to "strasse". The last path checks that a key in the middle opens as well.
    struct {
        const char* path;
    } cases[] = {{"äPfEL\\ÿES\\šUM\\STRASSE"}, {"ÄPFEL\\ŸeS\\ŠUM\\Straße"}, {"äpfel\\ÿes\\šum"}};
    for (const auto& c : cases) {
        std::unique_ptr<RegistryKey> key;
        EXPECT_EQ(open(c.path, key), kRegSuccess) << c.path;
    }
    // Goes through the existing key in another spelling: it gains a subkey and keeps its first
    // name.
    create("ÄPFEL\\NEW");
    EXPECT_EQ(subKeys(""), std::vector<std::string>{"ÄpFel"});
    EXPECT_EQ(subKeys("äpfel"), (std::vector<std::string>{"NEW", "Ÿes"}));
}

TEST_F(HiveStoreTest, SubkeysEnumerateByFoldedNameInCodePointOrder) {
    // Folding goes to lower case, which shows in the place of "[" (0x5B) and "_" (0x5F): both come
    // before "A", compared as "a" (0x61). Folded to upper case, "A" (0x41) would come before them.
    // "Ä" sorts by its code point, after "~", and not beside "A".
    const std::vector<std::string> sorted = {"1", "[", "_u", "A", "a1", "aa", "b", "B0",
                                             "c", "e", "Z",  "~", "Ä",  "äx", "é"};
    // Created out of order, so that creation order cannot pass for sorted order.
    for (const char* name :
         {"é", "Z", "b", "~", "äx", "A", "1", "c", "_u", "aa", "B0", "[", "Ä", "e", "a1"})
        create("Order\\"s + name);
    EXPECT_EQ(subKeys("Order"), sorted);
}

TEST_F(HiveStoreTest, ValueNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    auto key = create("K");
    ASSERT_EQ(key->setValue("MyValue", REG_SZ, "one\0"s), kRegSuccess);
    // Setting under another spelling replaces both data and type of the one value; the stored name
    // stays "MyValue".
    ASSERT_EQ(key->setValue("MYVALUE", REG_DWORD, "\1\0\0\0"s), kRegSuccess);
    ASSERT_EQ(key->setValue("Ärger", REG_SZ, "a\0"s), kRegSuccess);
    ASSERT_EQ(key->setValue("äRGER", REG_SZ, "b\0"s), kRegSuccess);
    EXPECT_EQ(valueNames(*key), (std::vector<std::string>{"MyValue", "Ärger"}));
    uint32_t type;
    std::string data;
    ASSERT_EQ(key->queryValue("myvalue", type, data), kRegSuccess);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(data, "\1\0\0\0"s);
    ASSERT_EQ(key->queryValue("ÄRGER", type, data), kRegSuccess);
    EXPECT_EQ(data, "b\0"s);
}

TEST_F(HiveStoreTest, ValuesEnumerateInCreationOrder) {
    auto key = create("K");
    for (const char* name : {"z", "a", "", "m"}) key->setValue(name, REG_SZ, "x\0"s);
    // Overwriting "a" as "A" changes neither its place nor its name. Deleting it and setting it
    // again, below, moves it to the end.
    key->setValue("A", REG_SZ, "changed\0"s);
    EXPECT_EQ(valueNames(*key), (std::vector<std::string>{"z", "a", "", "m"}));
    ASSERT_EQ(key->deleteValue("a"), kRegSuccess);
    key->setValue("a", REG_SZ, "again\0"s);
    EXPECT_EQ(valueNames(*key), (std::vector<std::string>{"z", "", "m", "a"}));
}

TEST_F(HiveStoreTest, DataKeepsItsExactBytesAndType) {
    auto key = create("K");
    std::string big(100000, '\0');
    // The cast keeps the low byte, so i = 37 gives 259 - 256 = 3. As 7 is odd, 256 steps in a row
    // go through all byte values, zero included.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    // The s suffix keeps the zero bytes: "extra" is 5 bytes long and "inner" 4. The store must
    // neither trim nor add a terminator, and must keep a type number it does not know.
    struct {
        const char* name;
        uint32_t type;
        std::string data;
    } cases[] = {{"empty", REG_SZ, ""s},         {"nul", REG_SZ, "\0"s},
                 {"extra", REG_SZ, "ab\0\0\0"s}, {"inner", REG_SZ, "a\0b\0"s},
                 {"big", REG_BINARY, big},       {"odd", 12345, "\xff"s},
                 {"none", REG_NONE, ""s}};
    for (const auto& c : cases) ASSERT_EQ(key->setValue(c.name, c.type, c.data), kRegSuccess);
    hive.reset();
    // Reads back through a new hive object, so that nothing remembered by the first can answer for
    // the file.
    hive = openSqliteHive(file);
    std::unique_ptr<RegistryKey> reopened;
    ASSERT_EQ(open("k", reopened), kRegSuccess);
    for (const auto& c : cases) {
        uint32_t type = 0, size = 0;
        // The old content must be replaced, also by the empty data of "empty" and "none".
        std::string data = "junk";
        ASSERT_EQ(reopened->queryValueInfo(c.name, type, size), kRegSuccess) << c.name;
        EXPECT_EQ(size, c.data.size()) << c.name;
        ASSERT_EQ(reopened->queryValue(c.name, type, data), kRegSuccess) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
}

TEST_F(HiveStoreTest, StatusCodes) {
    auto key = create("K");
    uint32_t type, size;
    std::string name, data;
    EXPECT_EQ(key->queryValueInfo("missing", type, size), kRegNotFound);
    EXPECT_EQ(key->queryValue("missing", type, data), kRegNotFound);
    EXPECT_EQ(key->deleteValue("missing"), kRegNotFound);
    EXPECT_EQ(key->enumSubKey(0, name), kRegNoMoreItems);
    EXPECT_EQ(key->enumValue(0, name, type, data), kRegNoMoreItems);
    // One character over the limit for value names, then exactly at it: 16383, far above the 255
    // for key names.
    EXPECT_EQ(key->setValue(std::string(16384, 'n'), REG_SZ, ""), kRegInvalidParameter);
    EXPECT_EQ(key->setValue(std::string(16383, 'n'), REG_SZ, ""), kRegSuccess);
    EXPECT_EQ(hive->deleteKeyTree("Nowhere"), kRegNotFound);
}

TEST_F(HiveStoreTest, DeleteKeyTreeRemovesSubkeysAndValues) {
    create("A\\B\\C")->setValue("v", REG_SZ, "x\0"s);
    // Both keys are held open across the deletion, one outside the deleted tree and one at its
    // top.
    auto kept = create("A\\Kept");
    auto doomed = create("A\\B");
    ASSERT_EQ(hive->deleteKeyTree("a\\b"), kRegSuccess);
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(open("A\\B\\C", key), kRegNotFound);
    EXPECT_EQ(open("A\\B", key), kRegNotFound);
    EXPECT_EQ(subKeys("A"), std::vector<std::string>{"Kept"});
    // A key object whose key is gone gets its own status, not kRegNotFound, and the write does not
    // bring the key back.
    EXPECT_EQ(doomed->setValue("v", REG_SZ, "x\0"s), kRegKeyDeleted);
    EXPECT_EQ(kept->setValue("v", REG_SZ, "x\0"s), kRegSuccess);
    // Re-creating the path gives a new, empty key.
    create("A\\B");
    EXPECT_EQ(subKeys("A\\B"), std::vector<std::string>{});
}

TEST(HivePaths, ComeFromTheEnvironment) {
    setenv("CHROMASET_HKCU", "/x/user.sqlite", 1);
    setenv("CHROMASET_HKLM", "/y/machine.sqlite", 1);
    EXPECT_EQ(currentUserHivePath(), "/x/user.sqlite");
    EXPECT_EQ(localMachineHivePath(), "/y/machine.sqlite");
    // The variables belong to the whole process, so these two go before the next steps, which
    // check the paths used without them.
    unsetenv("CHROMASET_HKCU");
    unsetenv("CHROMASET_HKLM");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(currentUserHivePath(), "/cfg/chromaset/hkcu.sqlite");
    // A relative XDG_CONFIG_HOME counts as unset, and the path falls back to .config below HOME.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(currentUserHivePath(), "/home/u/.config/chromaset/hkcu.sqlite");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(currentUserHivePath(), "/home/u/.config/chromaset/hkcu.sqlite");
    // With its own variable gone, the machine hive comes from a macro and not from the user's
    // folders.
    EXPECT_EQ(localMachineHivePath(), CHROMASET_MACHINE_HIVE);
}

}  // namespace
}  // namespace chromaset
