// SPDX-License-Identifier: MIT
// chromaset-reg query, add and delete, run as the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/registry/sqlite_hive.h"
#include "support/temp_folder.h"
#include "tool_runner.h"

namespace chromaset {
namespace {

using namespace std::string_literals;

// Runs the tool's commands against two hive files in a folder that is new for each test, and
// compares exit code, output and stored bytes. A test usually writes its fixture straight into the
// user hive, runs the tool as a separate process, then opens the hive file again to see what that
// process left there. Expected results sit mostly in tables of argument lists, and a loop runs the
// tool once per row. The runs have no terminal unless a test supplies an answer, so a command that
// wants confirmation is refused rather than left waiting.
class RegToolTest : public ::testing::Test {
  protected:
    // Must stay the first member: the two hive paths below are built from it during construction,
    // and members are initialised in the order of their declaration.
    test::TempFolder folder;
    std::string user = folder / "hkcu.sqlite";
    std::string machine = folder / "hklm.sqlite";

    test::ToolResult tool(const std::vector<std::string>& args) {
        return test::runTool(user, machine, args);
    }
    // Writes to the user hive only. A failed ASSERT inside the helper ends the helper, not the
    // test that called it, so the test goes on without the fixture.
    void store(const std::string& path, const std::string& name, uint32_t type,
               const std::string& data) {
        test::storeValue(user, path, name, type, data);
    }
    // Makes a key that holds no value at all, which store cannot do because it sets a value in the
    // key it creates.
    void createKey(const std::string& path) {
        auto hive = openSqliteHive(user);
        std::unique_ptr<RegistryKey> key;
        ASSERT_EQ(hive->createKey(path, kKeyReadWriteAccess, key), kRegSuccess);
    }
    // The stored type and bytes, or "<none>".
    std::string stored(const std::string& path, const std::string& name) {
        // The hive is opened anew on each call, so the result comes from the file as the tool's
        // process left it, not from an object that was open during the run.
        auto hive = openSqliteHive(user);
        std::unique_ptr<RegistryKey> key;
        // A missing key and a missing value give different texts, so a test can tell a deleted
        // value from a deleted key. A DWORD of 5 comes back as "4:" followed by the bytes 05 00 00
        // 00.
        if (hive->openKey(path, kKeyReadWriteAccess, key) != kRegSuccess) return "<no key>";
        uint32_t type;
        std::string data;
        if (key->queryValue(name, type, data) != kRegSuccess) return "<none>";
        return std::to_string(type) + ":" + data;
    }
};

constexpr const char* kDone = "chromaset-reg: The operation completed successfully.\n";

// Covers the printed form of each common type, of subkeys and of single values. The s suffix on
// the literals keeps embedded NUL bytes: "text\0"s is five bytes, the text and its stored
// terminator, where a plain literal would be cut at the first NUL.
TEST_F(RegToolTest, QueryPrintsKeyValuesAndSubkeys) {
    store("Software\\Test", "Str", REG_SZ, "text\0"s);
    store("Software\\Test", "", REG_SZ, "default\0"s);
    store("Software\\Test", "Dw", REG_DWORD, "\x07\0\0\0"s);
    store("Software\\Test", "Bin", REG_BINARY, "\x01\x02\xff"s);
    // The NUL between two strings is printed as a backslash and a zero, and the closing NULs are
    // dropped: a, bc and d come out as a\0bc\0d.
    store("Software\\Test", "Multi", REG_MULTI_SZ, "a\0bc\0d\0\0"s);
    // A REG_SZ is printed up to its first NUL, so only "up" shows although "to" is stored as well.
    store("Software\\Test", "Cut", REG_SZ, "up\0to\0"s);
    store("Software\\Test", "Exp", REG_EXPAND_SZ, "%HOME%\0"s);
    store("Software\\Test", "Qw", REG_QWORD, "\x10\0\0\0\0\0\0\0"s);
    store("Software\\Test\\Sub", "Inner", REG_SZ, "x\0"s);
    store("Software\\Test\\Sub\\Deep", "", REG_SZ, "d\0"s);
    // Stored after Sub but expected before it: subkeys are listed by name, while values keep the
    // order in which they were stored.
    store("Software\\Test\\Another", "", REG_NONE, ""s);

    // The argument abbreviates the root in lower case, spells the key "test" and ends in a
    // backslash. The output gives the root's full name, keeps the caller's spelling of the key and
    // drops the backslash.
    const auto plain = tool({"query", "hkcu\\Software\\test\\"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out,
              "\nHKEY_CURRENT_USER\\Software\\test\n"
              "    Str    REG_SZ    text\n"
              "    (Default)    REG_SZ    default\n"
              "    Dw    REG_DWORD    0x7\n"
              "    Bin    REG_BINARY    0102FF\n"
              "    Multi    REG_MULTI_SZ    a\\0bc\\0d\n"
              "    Cut    REG_SZ    up\n"
              "    Exp    REG_EXPAND_SZ    %HOME%\n"
              "    Qw    REG_QWORD    0x10\n"
              "\n"
              "HKEY_CURRENT_USER\\Software\\test\\Another\n"
              "HKEY_CURRENT_USER\\Software\\test\\Sub\n");

    // Command and switch are in capitals here, which must make no difference.
    const auto recursive = tool({"QUERY", "HKEY_CURRENT_USER\\Software\\Test\\Sub", "/S"});
    EXPECT_EQ(recursive.exitCode, 0) << recursive.err;
    EXPECT_EQ(recursive.out,
              "\nHKEY_CURRENT_USER\\Software\\Test\\Sub\n"
              "    Inner    REG_SZ    x\n"
              "\n"
              "HKEY_CURRENT_USER\\Software\\Test\\Sub\\Deep\n"
              "    (Default)    REG_SZ    d\n"
              "\n");

    // The value is asked for as "dw" and found as "Dw": names match without regard to case, and
    // the stored spelling is printed.
    const auto one = tool({"query", "HKCU\\Software\\Test", "/v", "dw"});
    EXPECT_EQ(one.out, "\nHKEY_CURRENT_USER\\Software\\Test\n    Dw    REG_DWORD    0x7\n\n");
    // A switch may start with a dash instead of a slash.
    const auto byDefault = tool({"query", "HKCU\\Software\\Test", "-ve"});
    EXPECT_EQ(byDefault.out,
              "\nHKEY_CURRENT_USER\\Software\\Test\n    (Default)    REG_SZ    default\n\n");
}

// The layouts of the conventional tool's query: a key without values shows no block of its
// own (only its subkeys' names, or with /s their blocks), a /v search with /s ends with the
// match count, and a missing default value shows as not set.
TEST_F(RegToolTest, QueryLayoutsOfTheConventionalTool) {
    store("Software\\Q\\One", "", REG_SZ, "1\0"s);
    store("Software\\Q\\One", "Wine", REG_SZ, "first\0"s);
    // This also creates Two, which has no value of its own. With /s its heading still appears,
    // followed by a blank line, whereas the starting key Q, just as empty, gets no heading.
    store("Software\\Q\\Two\\Deep", "wine", REG_DWORD, "\x05\0\0\0"s);
    store("Software\\Q\\Three", "x", REG_SZ, "y\0"s);
    store("Software\\Empty\\A", "", REG_SZ, "a\0"s);
    createKey("Software\\Empty\\B");
    // The bytes are stored lowest first, so ef cd ab 89 67 45 23 01 reads as 0x123456789abcdef;
    // the leading zero of the top byte is not printed.
    store("Software\\Numbers", "Q", REG_QWORD, "\xef\xcd\xab\x89\x67\x45\x23\x01"s);
    store("Software\\Numbers", "QMax", REG_QWORD, std::string(8, '\xff'));
    // Type 5 is shown under its big-endian name, yet its bytes are read lowest first: c8 01 00 00
    // gives 0x1c8.
    store("Software\\Numbers", "Big", 5, "\xc8\x01\0\0"s);
    // Two bytes are too few for a DWORD, so the raw bytes are printed as 0700 instead of a number.
    // The three-byte QWORD below is treated alike.
    store("Software\\Numbers", "Dw2", REG_DWORD, "\x07\0"s);
    store("Software\\Numbers", "Q3", REG_QWORD, "\1\2\3"s);
    store("Software\\Numbers", "None", REG_NONE, "a\0\0\0"s);
    const std::string q = "HKEY_CURRENT_USER\\Software\\Q";
    struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"query", "HKCU\\Software\\Q"}, "\n" + q + "\\One\n" + q + "\\Three\n" + q + "\\Two\n"},
        {{"query", "HKCU\\Software\\Q", "/s"},
         "\n" + q + "\\One\n    (Default)    REG_SZ    1\n    Wine    REG_SZ    first\n\n" + q +
             "\\Three\n    x    REG_SZ    y\n\n" + q + "\\Two\n\n" + q +
             "\\Two\\Deep\n    wine    REG_DWORD    0x5\n\n"},
        {{"query", "HKCU\\Software\\Q", "/v", "WINE", "/s"},
         "\n" + q + "\\One\n    Wine    REG_SZ    first\n\n" + q +
             "\\Two\\Deep\n    wine    REG_DWORD    0x5\n\nEnd of search: 2 match(es) found.\n"},
        {{"query", "HKCU\\Software\\Q", "/ve"},
         "\n" + q + "\n    (Default)    REG_SZ    (value not set)\n\n"},
        {{"query", "HKCU\\Software\\Empty\\B"}, "\n"},
        {{"query", "HKCU\\Software\\Empty", "/s"},
         "\nHKEY_CURRENT_USER\\Software\\Empty\\A\n    (Default)    REG_SZ    a\n\n"
         "HKEY_CURRENT_USER\\Software\\Empty\\B\n\n"},
        {{"query", "HKCU\\Software\\Numbers"},
         "\nHKEY_CURRENT_USER\\Software\\Numbers\n"
         "    Q    REG_QWORD    0x123456789abcdef\n"
         "    QMax    REG_QWORD    0xffffffffffffffff\n"
         "    Big    REG_DWORD_BIG_ENDIAN    0x1c8\n"
         "    Dw2    REG_DWORD    0700\n"
         "    Q3    REG_QWORD    010203\n"
         "    None    REG_NONE    61000000\n\n"},
    };
    for (const auto& c : cases) {
        const auto result = tool(c.args);
        EXPECT_EQ(result.exitCode, 0) << c.args[1] << result.err;
        // Several rows query the same key, so the argument count is printed as well to tell them
        // apart when one fails.
        EXPECT_EQ(result.out, c.out) << c.args[1] << " " << c.args.size();
        EXPECT_EQ(result.err, "");
    }
    // A search without a match is an error on stderr with exit code 1, not a closing line that
    // counts zero matches.
    const auto none = tool({"query", "HKCU\\Software\\Q", "/v", "nothing", "/s"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "chromaset-reg: ERROR: Unable to find the specified registry value.\n");
}

// Checks that a failure gives exit code 1, a message on stderr that starts as given and exactly
// one line. Some rows hold only the start of the message, so the rest of the wording may change
// without breaking them.
TEST_F(RegToolTest, FailuresGiveOneLineAndExitOne) {
    store("Software\\Test", "v", REG_SZ, "x\0"s);
    // The rows sit next to a limit or a rule: 4294967296 is 2^32, one more than a DWORD holds;
    // "0g" has a character that is no hex digit; HKCU\\\\x in the source is two backslashes, so
    // one part of the key's name is empty.
    struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"query", "HKCU\\Software\\Missing"},
         "chromaset-reg: ERROR: Unable to find the specified registry key.\n"},
        {{"query", "HKCU\\Software\\Test", "/v", "nope"},
         "chromaset-reg: ERROR: Unable to find the specified registry value.\n"},
        {{"delete", "HKCU\\Software\\Test", "/v", "nope", "/f"},
         "chromaset-reg: ERROR: Unable to find the specified registry value.\n"},
        {{"delete", "HKLM\\Software\\Test", "/f"},
         "chromaset-reg: ERROR: Unable to find the specified registry key.\n"},
        {{}, "chromaset-reg: ERROR: Invalid syntax."},
        {{"query"}, "chromaset-reg: ERROR: Invalid syntax."},
        {{"query", "HKCU\\x", "/v"}, "chromaset-reg: ERROR: Invalid syntax."},
        {{"query", "HKCU\\x", "/v", "a", "/ve"}, "chromaset-reg: ERROR: Invalid syntax."},
        {{"query", "HKCU\\x", "/f"}, "chromaset-reg: ERROR: Invalid syntax."},
        {{"frobnicate", "HKCU\\x"}, "chromaset-reg: ERROR: Invalid syntax."},
        {{"query", "HKCR\\x"}, "chromaset-reg: ERROR: Invalid key name."},
        {{"add", "HKCU\\x", "/v", "d", "/t", "REG_DWORD", "/d", "4294967296"},
         "chromaset-reg: ERROR: Invalid data:"},
        {{"add", "HKCU\\x", "/v", "b", "/t", "REG_BINARY", "/d", "0g"},
         "chromaset-reg: ERROR: Invalid data:"},
        {{"add", "HKCU\\x", "/v", "b", "/t", "REG_WHATEVER"},
         "chromaset-reg: ERROR: Invalid syntax. Unknown type REG_WHATEVER."},
        {{"add", "HKCU\\\\x", "/v", "b"}, "chromaset-reg: ERROR: Invalid key name:"},
        {{"delete", "HKCU", "/f"}, "chromaset-reg: ERROR: Invalid key name:"},
    };
    for (const auto& c : cases) {
        const auto result = tool(c.args);
        // One row passes no arguments at all, and c.args[0] would then read past the end of the
        // vector.
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(result.exitCode, 1) << shown;
        // rfind with position 0 can match only at the very start, so this is a test for a prefix.
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << shown << ": " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_EQ(stored("Software\\Test", "v"), "1:x\0"s);
    // Several failing add commands named this key, so its absence shows that they were refused
    // before the key was created.
    EXPECT_EQ(stored("x", "d"), "<no key>");
}

// What add stores for each type, as the conventional tool stores it: every case runs on a
// fresh key, with /f.
TEST_F(RegToolTest, AddStoresEachType) {
    // Each row gives the arguments after the key, the value to look up and the expected
    // "type:bytes". Without /s the two characters \0 separate the strings of a REG_MULTI_SZ; with
    // /s # they are ordinary text, so two\0#x becomes the strings two\0 and x.
    struct {
        // Numbers may be decimal or start with 0x, and a leading zero does not mean octal: 0123 is
        // 123, or 7b. An odd count of REG_BINARY digits is filled with a zero in front, so
        // DeAdBeEf0DD becomes 0d ea db ee f0 dd.
        std::vector<std::string> args;
        std::string name;
        // REG_NONE data is stored as UTF-16LE with a two-byte terminator, so "ä" becomes e4 00 00
        // 00. Text of the other types is stored as it was given, followed by NUL bytes.
        std::string stored;
    } cases[] = {
        {{"/v", "s", "/d", "text"}, "s", "1:text\0"s},
        {{"/v", "e", "/t", "REG_SZ"}, "e", "1:\0"s},
        {{"/ve", "/d", "def"}, "", "1:def\0"s},
        {{}, "", "1:\0"s},  // the key alone: an empty default value
        {{"/t", "REG_DWORD", "/d", "5"}, "", "4:\x05\0\0\0"s},
        {{"/v", "x", "/t", "reg_expand_sz", "/d", "%P%"}, "x", "2:%P%\0"s},
        {{"/v", "x", "/t", "REG_EXPAND_SZ"}, "x", "2:\0"s},
        {{"/v", "m", "/t", "REG_MULTI_SZ", "/d", "a\\0b"}, "m", "7:a\0b\0\0"s},
        {{"/v", "m", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "a#b#c"}, "m", "7:a\0b\0c\0\0"s},
        {{"/v", "m", "/t", "REG_MULTI_SZ"}, "m", "7:\0"s},
        {{"/v", "m", "/t", "REG_MULTI_SZ", "/d", ""}, "m", "7:\0"s},
        {{"/v", "m", "/t", "REG_MULTI_SZ", "/d", "\\0"}, "m", "7:\0\0"s},
        {{"/v", "m", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "#"}, "m", "7:\0\0"s},
        {{"/v", "m", "/t", "REG_MULTI_SZ", "/d", "a\\0"}, "m", "7:a\0\0"s},
        {{"/v", "m", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "two\\0#x"}, "m", "7:two\\0\0x\0\0"s},
        {{"/v", "m", "/t", "REG_MULTI_SZ", "/s", "§", "/d", "a§b"}, "m", "7:a\0b\0\0"s},
        {{"/v", "d", "/t", "REG_DWORD", "/d", "4294967295"}, "d", "4:\xff\xff\xff\xff"s},
        {{"/v", "d", "/t", "REG_DWORD", "/d", "0x1F"}, "d", "4:\x1f\0\0\0"s},
        {{"/v", "d", "/t", "REG_DWORD", "/d", "0X123"}, "d", "4:\x23\x01\0\0"s},
        {{"/v", "d", "/t", "REG_DWORD", "/d", "0123"}, "d", "4:\x7b\0\0\0"s},
        {{"/v", "d", "/t", "REG_DWORD_LITTLE_ENDIAN", "/d", "456"}, "d", "4:\xc8\x01\0\0"s},
        {{"/v", "d", "/t", "REG_DWORD_BIG_ENDIAN", "/d", "456"}, "d", "5:\xc8\x01\0\0"s},
        {{"/v", "d", "/t", "REG_DWORD_BIG_ENDIAN", "/d", "0x456"}, "d", "5:\x56\x04\0\0"s},
        {{"/v", "q", "/t", "REG_QWORD", "/d", "0x100000000"}, "q", "11:\0\0\0\0\1\0\0\0"s},
        {{"/v", "q", "/t", "REG_QWORD", "/d", "-1"}, "q", "11:" + std::string(8, '\xff')},
        {{"/v", "q", "/t", "REG_QWORD"}, "q", "11:" + std::string(8, '\0')},
        {{"/v", "q", "/t", "REG_QWORD", "/d", "0xffffffffffffffff"},
         "q",
         "11:" + std::string(8, '\xff')},
        {{"/v", "b", "/t", "REG_BINARY", "/d", "00ff10"}, "b", "3:\0\xff\x10"s},
        {{"/v", "b", "/t", "REG_BINARY", "/d", "DeAdBeEf0DD"}, "b", "3:\x0d\xea\xdb\xee\xf0\xdd"s},
        {{"/v", "b", "/t", "REG_BINARY", "/d", "1"}, "b", "3:\x01"s},
        {{"/v", "b", "/t", "REG_BINARY"}, "b", "3:"s},
        {{"/v", "n", "/t", "REG_NONE"}, "n", "0:\0\0"s},
        {{"/ve", "/t", "REG_NONE"}, "", "0:\0\0"s},
        {{"/v", "n", "/t", "REG_NONE", "/d", "Test"}, "n", "0:T\0e\0s\0t\0\0\0"s},
        {{"/v", "n", "/t", "REG_NONE", "/d", "ä"}, "n", "0:\xe4\0\0\0"s},
    };
    int round = 0;
    for (const auto& c : cases) {
        // Each row gets its own key, Add1, Add2 and so on, so nothing stored by an earlier row can
        // satisfy a later one; a failure prints the same number.
        const std::string key = "Software\\Add" + std::to_string(++round);
        std::vector<std::string> args = {"add", "HKCU\\" + key};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("/f");
        const auto result = tool(args);
        EXPECT_EQ(result.exitCode, 0) << round << result.err;
        EXPECT_EQ(result.out, kDone);
        EXPECT_EQ(stored(key, c.name), c.stored) << "case " << round;
    }
    // No /f is needed because the key does not exist yet, so there is nothing to ask about. The
    // parent keys are created along with it.
    EXPECT_EQ(tool({"ADD", "HKLM\\Only\\The\\Key"}).exitCode, 0);
    // The stored helper looks only into the user hive, so the machine hive is opened by hand. The
    // lower-case path must find the key too.
    auto hive = openSqliteHive(machine);
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(hive->openKey("only\\the\\key", kKeyReadWriteAccess, key), kRegSuccess);
}

// "add KEY" over an existing key sets its default value and keeps its other values and keys.
TEST_F(RegToolTest, AddKeyAloneSetsTheDefaultValue) {
    store("Software\\K", "v", REG_SZ, "keep\0"s);
    // The default value starts out as a REG_DWORD, so the later check for "1:" and a lone NUL
    // shows that both the type and the data were replaced.
    store("Software\\K", "", REG_DWORD, "\x05\0\0\0"s);
    store("Software\\K\\Sub", "w", REG_SZ, "x\0"s);
    EXPECT_EQ(tool({"add", "HKCU\\Software\\K"}).exitCode, 1);  // asks; no terminal
    EXPECT_EQ(stored("Software\\K", ""), "4:\x05\0\0\0"s);
    EXPECT_EQ(tool({"add", "HKCU\\Software\\K", "/f"}).exitCode, 0);
    EXPECT_EQ(stored("Software\\K", ""), "1:\0"s);
    EXPECT_EQ(stored("Software\\K", "v"), "1:keep\0"s);
    EXPECT_EQ(stored("Software\\K\\Sub", "w"), "1:x\0"s);
}

// Each row must be refused although /f is given, so the refusal cannot come from the overwrite
// question. Some rows mark differences between types: a REG_DWORD needs /d and takes no -1, while
// a REG_QWORD takes -1; 18446744073709551616 is 2^64, one more than a QWORD holds.
TEST_F(RegToolTest, AddRefusesWhatTheConventionalToolRefuses) {
    const std::vector<std::string> cases[] = {
        {"/v", "d", "/t", "REG_DWORD"},
        {"/ve", "/t", "REG_DWORD"},
        {"/v", "d", "/t", "REG_DWORD_BIG_ENDIAN"},
        {"/v", "d", "/t", "REG_DWORD", "/d", "-1"},
        {"/v", "d", "/t", "REG_DWORD", "/d", "0x01ffffffff"},
        {"/v", "d", "/t", "REG_DWORD", "/d", "00x123"},
        {"/v", "d", "/t", "REG_DWORD", "/d", "123xyz"},
        {"/v", "d", "/t", "REG_DWORD", "/d", ""},
        {"/v", "q", "/t", "REG_QWORD", "/d", "-0x1"},
        {"/v", "q", "/t", "REG_QWORD", "/d", "18446744073709551616"},
        {"/v", "q", "/t", "REG_QWORD", "/d", "0xabcdefg"},
        {"/v", "b", "/t", "REG_BINARY", "/d", "0xDeAdBeEf"},
        {"/v", "b", "/t", "REG_BINARY", "/d", "01x"},
        {"/v", "m", "/t", "REG_MULTI_SZ", "/s", "#randomgibberish", "/d", "a#b"},
        {"/v", "m", "/t", "REG_MULTI_SZ", "/s", "\\0", "/d", "a\\0b"},
        {"/v", "m", "/t", "REG_MULTI_SZ", "/s", "", "/d", "a#b"},
        {"/v", "m", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "##"},
        {"/v", "m", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "two##strings"},
        {"/v", "m", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "#a"},
        {"/v", "m", "/t", "REG_MULTI_SZ", "/d", "\\0a"},
        {"/v", "m", "/t", "REG_MULTI_SZ", "/d", "two\\0\\0strings"},
        {"/v", "m", "/t", "REG_MULTI_SZ", "/s"},
        {"/v", "s", "/t", "REG_SZ", "/s", "#", "/d", "x"},
        {"/v", "s", "/t", ""},
        {"/v", "s", "/d"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"add", "HKCU\\Software\\Refused", "/f"};
        args.insert(args.end(), c.begin(), c.end());
        const auto result = tool(args);
        std::string shown;
        for (const std::string& arg : c) shown += arg + " ";
        EXPECT_EQ(result.exitCode, 1) << shown;
        EXPECT_EQ(result.err.rfind("chromaset-reg: ERROR: ", 0), 0u) << shown << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_EQ(stored("Software\\Refused", ""), "<no key>");
}

TEST_F(RegToolTest, OverwriteAndDeleteNeedConfirmation) {
    store("Software\\Test", "v", REG_SZ, "old\0"s);
    store("Software\\Test\\Sub", "w", REG_SZ, "x\0"s);

    // No terminal: refused at once, nothing changed.
    const char* refusals[][6] = {
        {"add", "HKCU\\Software\\Test", "/v", "V", "/d", "new"},
        {"delete", "HKCU\\Software\\Test", "/v", "v", nullptr, nullptr},
        {"delete", "HKCU\\Software\\Test", "/va", nullptr, nullptr, nullptr},
        {"delete", "HKCU\\Software\\Test", nullptr, nullptr, nullptr, nullptr},
    };
    // The rows have a fixed width of six and are padded with nullptr, which must be left out of
    // the argument list.
    for (const auto& args : refusals) {
        std::vector<std::string> list;
        for (const char* arg : args)
            if (arg) list.push_back(arg);
        const auto result = tool(list);
        EXPECT_EQ(result.exitCode, 1) << list[0];
        EXPECT_NE(result.err.find("there is no terminal to ask"), std::string::npos) << result.err;
    }
    EXPECT_EQ(stored("Software\\Test", "v"), "1:old\0"s);
    EXPECT_EQ(stored("Software\\Test\\Sub", "w"), "1:x\0"s);

    // On a terminal: "n" keeps, "yes" goes ahead.
    const std::string no = "n\n", yes = "Yes\n";
    // The pointer to the answer makes runTool give the tool a pseudo-terminal as stdin; without it
    // the question would be refused as above.
    auto answered =
        test::runTool(user, machine, {"add", "HKCU\\Software\\Test", "/v", "v", "/d", "new"}, &no);
    EXPECT_EQ(answered.exitCode, 1);
    // The question goes to stdout, and a "no" counts as a failure with exit code 1.
    EXPECT_NE(answered.out.find("Value v exists, overwrite it (Yes/No)?"), std::string::npos);
    EXPECT_EQ(stored("Software\\Test", "v"), "1:old\0"s);
    answered =
        test::runTool(user, machine, {"add", "HKCU\\Software\\Test", "/v", "v", "/d", "new"}, &yes);
    EXPECT_EQ(answered.exitCode, 0) << answered.err;
    EXPECT_EQ(stored("Software\\Test", "v"), "1:new\0"s);

    // With /f: no question.
    EXPECT_EQ(tool({"add", "HKCU\\Software\\Test", "/v", "v", "/d", "newer", "/F"}).exitCode, 0);
    EXPECT_EQ(stored("Software\\Test", "v"), "1:newer\0"s);
    EXPECT_EQ(tool({"delete", "HKCU\\Software\\Test", "/va", "/f"}).exitCode, 0);
    EXPECT_EQ(stored("Software\\Test", "v"), "<none>");
    EXPECT_EQ(stored("Software\\Test\\Sub", "w"), "1:x\0"s);
    EXPECT_EQ(tool({"delete", "HKCU\\Software\\Test", "/f"}).exitCode, 0);
    EXPECT_EQ(stored("Software\\Test", "v"), "<no key>");
    // Deleting the key without a value switch takes the whole tree below it along.
    EXPECT_EQ(stored("Software\\Test\\Sub", "w"), "<no key>");
}

// The hive is 4096 bytes of text instead of a database. The tool must report that and leave the
// file byte for byte as it was, not start a new hive in its place.
TEST_F(RegToolTest, CorruptHiveGivesOneLine) {
    test::writeFile(user, std::string(4096, 'x'));
    const auto result = tool({"query", "HKCU\\Software"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "chromaset-reg: ERROR: the registry file " + user +
                              " cannot be read: file is not a database\n");
    EXPECT_EQ(test::readFile(user), std::string(4096, 'x'));
}

// /reg:32 and /reg:64 choose the registry view, as the conventional tool documents; there is
// one view, so each operation acts as without them. Only one of them may be given.
TEST_F(RegToolTest, EveryOperationTakesTheRegistryView) {
    const std::string file = folder / "view.reg";
    // The spellings vary the case and the leading character, and the calls below vary the switch's
    // place among the arguments.
    for (const std::string view : {"/reg:32", "/REG:64", "-reg:64"}) {
        SCOPED_TRACE(view);
        ASSERT_EQ(tool({"add", "HKCU\\Software\\View", "/v", "v", "/d", "x", "/f", view}).exitCode,
                  0);
        EXPECT_EQ(stored("Software\\View", "v"), "1:x\0"s);
        const auto query = tool({"query", "HKCU\\Software\\View", view, "/v", "v"});
        EXPECT_EQ(query.exitCode, 0) << query.err;
        EXPECT_NE(query.out.find("    v    REG_SZ    x"), std::string::npos) << query.out;
        // /y is needed from the second round on, because the file of the round before is still
        // there and exporting over it would ask.
        EXPECT_EQ(tool({"export", "HKCU\\Software\\View", file, "/y", view}).exitCode, 0);
        EXPECT_EQ(tool({"delete", "HKCU\\Software\\View", "/va", "/f", view}).exitCode, 0);
        EXPECT_EQ(stored("Software\\View", "v"), "<none>");
        // The values were deleted just before, so the check that follows can pass only if the
        // import brought them back from the exported file.
        EXPECT_EQ(tool({"import", file, view}).exitCode, 0);
        EXPECT_EQ(stored("Software\\View", "v"), "1:x\0"s);
        EXPECT_EQ(tool({"delete", "HKCU\\Software\\View", "/f", view}).exitCode, 0);
        EXPECT_EQ(stored("Software\\View", "v"), "<no key>");
    }
    struct {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"query", "HKCU\\Software", "/reg:32", "/reg:64"}, "Give only one of /reg:32 and /reg:64"},
        {{"import", file, "/reg:64", "/reg:32"}, "Give only one of /reg:32 and /reg:64"},
        {{"query", "HKCU\\Software", "/reg:64", "/reg:64"}, "/reg:64 is given twice"},
        {{"query", "HKCU\\Software", "/reg:16"}, "Invalid syntax."},
    };
    for (const auto& c : refused) {
        const auto result = tool(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// Help that was asked for is a success and goes to stdout, unlike the usage errors, which go to
// stderr with exit code 1.
TEST_F(RegToolTest, HelpPrintsUsage) {
    const auto result = tool({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.rfind("Usage:\n  chromaset-reg query", 0), 0u) << result.out;
}

}  // namespace
}  // namespace chromaset
