// SPDX-License-Identifier: MIT
// The in-memory fakes checked against what they stand for: one script of registry calls run
// on a SQLite hive file and on the in-memory hive must give the same transcript, and the
// in-memory file system's power cuts keep exactly what a sync made durable.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "memory_registry.h"
#include "platform/registry/sqlite_hive.h"
#include "temp_folder.h"

namespace chromaset::test {
namespace {

using namespace std::string_literals;

// Runs the same calls on a hive and writes down every status and answer.
std::string transcriptOf(RegistryHive& hive) {
    std::string out;
    const auto note = [&](const std::string& what, int32_t status) {
        out += what + " -> " + std::to_string(status) + "\n";
    };
    std::unique_ptr<RegistryKey> key;
    note("create Software\\Corvane\\Install",
         hive.createKey("Software\\Corvane\\Install", 0x3F, key));
    // The s suffix keeps the zero byte in the string, so four bytes are stored for "one"; a plain
    // literal would end at the zero.
    note("set Name", key->setValue("Name", REG_SZ, "one\0"s));
    // The same name in other case; the enumeration below shows whether this overwrote Name or
    // added a second value, and which spelling was kept.
    note("set NAME", key->setValue("NAME", REG_SZ, "two\0"s));
    note("set default", key->setValue("", REG_SZ, "d\0"s));
    note("set empty", key->setValue("Empty", REG_SZ, ""));
    // Four bytes, the little-endian form of 7; without the s suffix the data would be cut to the
    // first byte.
    note("set dword", key->setValue("Dw", REG_DWORD, "\x07\0\0\0"s));
    std::string name, data;
    uint32_t type = 0, size = 0;
    // The loop has no bound of its own and ends at the first status other than success. That last
    // status is noted before the break, along with what name, type and data then hold, so both
    // hives must end the enumeration alike and leave the same values in the outputs.
    for (uint32_t i = 0;; ++i) {
        const int32_t status = key->enumValue(i, name, type, data);
        note("value " + std::to_string(i) + " " + name + " " + std::to_string(type) + " " +
                 std::to_string(data.size()),
             status);
        if (status != kRegSuccess) break;
    }
    note("query name", key->queryValue("name", type, data));
    out += data + "|" + std::to_string(type) + "\n";
    note("info empty", key->queryValueInfo("Empty", type, size));
    out += std::to_string(size) + "\n";
    note("query missing", key->queryValue("Missing", type, data));
    note("delete missing", key->deleteValue("Missing"));
    note("delete name", key->deleteValue("nAmE"));
    // These names tell sort orders apart: "_" lies between "Z" and "a" in ASCII, so folding to
    // upper case puts "_u" after "B0" and folding to lower case puts it before "A". "a1" and "B0"
    // share a first letter with "A" and "b" in the other case, and "Ä" lies outside ASCII.
    for (const char* sub : {"b", "A", "_u", "a1", "Ä", "B0"}) {
        std::unique_ptr<RegistryKey> child;
        note(std::string("create ") + sub,
             hive.createKey("Software\\Corvane\\Install\\"s + sub, 0x3F, child));
    }
    for (uint32_t i = 0;; ++i) {
        const int32_t status = key->enumSubKey(i, name);
        note("subkey " + std::to_string(i) + " " + name, status);
        if (status != kRegSuccess) break;
    }
    std::unique_ptr<RegistryKey> other;
    note("open in other case and trailing",
         hive.openKey("SOFTWARE\\corvane\\INSTALL\\", 0x3F, other));
    note("open with empty level", hive.openKey("Software\\\\Corvane\\Install", 0x3F, other));
    note("open leading backslash", hive.openKey("\\Software", 0x3F, other));
    note("open missing", hive.openKey("Software\\Nothing", 0x3F, other));
    // The two sides of the limit on one level's length, 255 and 256 characters.
    note("create 255", hive.createKey("Software\\" + std::string(255, 'k'), 0x3F, other));
    note("create 256", hive.createKey("Software\\" + std::string(256, 'k'), 0x3F, other));
    // From here on other has to hold the key b, because the calls after the deletion go through
    // it.
    note("open b", hive.openKey("Software\\Corvane\\Install\\b", 0x3F, other));
    // The tree is deleted under another spelling while other is still open on it, so the next five
    // calls show what a handle answers once its key is gone.
    note("delete tree b", hive.deleteKeyTree("Software\\Corvane\\Install\\B"));
    note("set on deleted", other->setValue("x", REG_SZ, "x\0"s));
    note("query on deleted", other->queryValue("x", type, data));
    note("delete value on deleted", other->deleteValue("x"));
    note("enum value on deleted", other->enumValue(0, name, type, data));
    note("enum subkey on deleted", other->enumSubKey(0, name));
    note("delete tree missing", hive.deleteKeyTree("Software\\Corvane\\Install\\b"));
    return out;
}

TEST(MemoryHive, AnswersAsTheHiveFileDoes) {
    TempFolder folder;
    const std::unique_ptr<RegistryHive> file = openSqliteHive(folder / "hkcu.sqlite");
    MemoryHive memory;
    EXPECT_EQ(transcriptOf(memory), transcriptOf(*file));
}

TEST(MemoryHive, FailsAsToldAndCountsItsChanges) {
    MemoryHive hive;
    PowerLine power;
    hive.attach(power);
    // The last two numbers are the matching calls to let through and then the calls to fail: the
    // first matching set passes, the second gets kRegDiskFull, and later ones pass again.
    hive.failWhen({MemoryHive::Call::setValue, "install", "Result", "1\0"s, kRegDiskFull, 1, 1});
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(hive.createKey("Software\\Install", 0x3F, key), kRegSuccess);
    EXPECT_EQ(key->setValue("Result", REG_SZ, "1\0"s), kRegSuccess);   // skipped once
    EXPECT_EQ(key->setValue("Result", REG_SZ, "1\0"s), kRegDiskFull);  // then fails once
    EXPECT_EQ(key->setValue("RESULT", REG_SZ, "2\0"s), kRegSuccess);   // other data
    EXPECT_EQ(key->setValue("Result", REG_SZ, "1\0"s), kRegSuccess);   // no more times
    EXPECT_EQ(hive.get("software\\install", "result"), std::make_pair(REG_SZ, "1\0"s));
    // Four entries for five calls: the refused set changed nothing and is left out, while the
    // power line below counts it, one create plus four sets making 5.
    EXPECT_EQ(hive.changes(),
              (std::vector<std::string>{
                  "create Software\\Install", "set Software\\Install\\Result=1",
                  "set Software\\Install\\RESULT=2", "set Software\\Install\\Result=1"}));
    EXPECT_EQ(power.operations(), 5u);  // every call that may change something counts
}

// What a power cut leaves: the set-up, flushed data, and entries a sync made durable.
TEST(MemoryFileSystemPowerCut, KeepsOnlyWhatASyncMadeDurable) {
    MemoryFileSystem files;
    files.addFile("/src/a", "a");
    files.addFile("/dest/old", "old");
    bool created = false;
    std::string actual;
    NewFileCopy copied;
    ASSERT_FALSE(files.createFolder("/dest/f", created, actual));
    ASSERT_FALSE(files.copyToNewFile("/src/a", "/dest/f/unflushed", false, copied));
    ASSERT_FALSE(files.copyToNewFile("/src/a", "/dest/f/flushed", true, copied));
    ASSERT_FALSE(files.rename("/dest/old", "/dest/renamed"));
    // Nothing was synced yet, so /dest still has its set-up entry list: the rename is undone and f
    // is absent.
    auto image = files.durableImage();
    EXPECT_EQ(image->entriesBelow("/dest"), (std::vector<std::string>{"old"}));

    ASSERT_FALSE(files.syncFolder("/dest"));  // the folder f and the rename, not f's entries
    image = files.durableImage();
    EXPECT_EQ(image->entriesBelow("/dest"), (std::vector<std::string>{"f/", "renamed"}));
    ASSERT_FALSE(files.syncFolder("/dest/f"));
    image = files.durableImage();
    EXPECT_EQ(image->contentOf("/dest/f/flushed"), "a");
    EXPECT_EQ(image->contentOf("/dest/f/unflushed"), "");  // its entry without its data

    // The replacement is a new node in the live list; the durable list of /dest still points at
    // the old node with its data "old".
    ASSERT_FALSE(files.replaceFile("/src/a", "/dest/renamed", FlushMode::none));
    EXPECT_EQ(files.durableImage()->contentOf("/dest/renamed"), "old");
    ASSERT_FALSE(files.syncFileSystemOf("/dest"));
    image = files.durableImage();
    EXPECT_EQ(image->contentOf("/dest/renamed"), "a");
    EXPECT_EQ(image->contentOf("/dest/f/unflushed"), "a");
}

}  // namespace
}  // namespace chromaset::test
