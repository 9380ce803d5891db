// chromaset-reg query, add and delete, run as the real binary.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry/sqlite_hive.h"
#include "support/temp_folder.h"
#include "tool_runner.h"

namespace chromaset {
namespace {

using namespace std::string_literals;

class RegToolTest : public ::testing::Test {
  protected:
    test::TempFolder folder;
    std::string user = folder / "hkcu.sqlite";
    std::string machine = folder / "hklm.sqlite";

    test::ToolResult tool(const std::vector<std::string>& args) {
        return test::runTool(user, machine, args);
    }
    void store(const std::string& path, const std::string& name, uint32_t type,
               const std::string& data) {
        test::storeValue(user, path, name, type, data);
    }
    // The stored type and bytes, or "<none>".
    std::string stored(const std::string& path, const std::string& name) {
        auto hive = openSqliteHive(user);
        std::unique_ptr<RegistryKey> key;
        if (hive->openKey(path, KEY_READ_WRITE_0x3F, key) != kRegSuccess) return "<no key>";
        uint32_t type;
        std::string data;
        if (key->queryValue(name, type, data) != kRegSuccess) return "<none>";
        return std::to_string(type) + ":" + data;
    }
};

constexpr const char* kDone = "chromaset-reg: The operation completed successfully.\n";

TEST_F(RegToolTest, QueryPrintsKeyValuesAndSubkeys) {
    store("Software\\Test", "Str", REG_SZ, "text\0"s);
    store("Software\\Test", "", REG_SZ, "default\0"s);
    store("Software\\Test", "Dw", REG_DWORD, "\x07\0\0\0"s);
    store("Software\\Test", "Bin", REG_BINARY, "\x01\x02\xff"s);
    store("Software\\Test", "Multi", REG_MULTI_SZ, "a\0bc\0d\0\0"s);
    store("Software\\Test", "Cut", REG_SZ, "up\0to\0"s);
    store("Software\\Test", "Exp", REG_EXPAND_SZ, "%HOME%\0"s);
    store("Software\\Test", "Qw", REG_QWORD, "\x10\0\0\0\0\0\0\0"s);
    store("Software\\Test\\Sub", "Inner", REG_SZ, "x\0"s);
    store("Software\\Test\\Sub\\Deep", "", REG_SZ, "d\0"s);
    store("Software\\Test\\Another", "", REG_NONE, ""s);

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

    const auto recursive = tool({"QUERY", "HKEY_CURRENT_USER\\Software\\Test\\Sub", "/S"});
    EXPECT_EQ(recursive.exitCode, 0) << recursive.err;
    EXPECT_EQ(recursive.out,
              "\nHKEY_CURRENT_USER\\Software\\Test\\Sub\n"
              "    Inner    REG_SZ    x\n"
              "\nHKEY_CURRENT_USER\\Software\\Test\\Sub\\Deep\n"
              "    (Default)    REG_SZ    d\n");

    const auto one = tool({"query", "HKCU\\Software\\Test", "/v", "dw"});
    EXPECT_EQ(one.out, "\nHKEY_CURRENT_USER\\Software\\Test\n    Dw    REG_DWORD    0x7\n");
    const auto byDefault = tool({"query", "HKCU\\Software\\Test", "-ve"});
    EXPECT_EQ(byDefault.out,
              "\nHKEY_CURRENT_USER\\Software\\Test\n    (Default)    REG_SZ    default\n");
}

TEST_F(RegToolTest, FailuresGiveOneLineAndExitOne) {
    store("Software\\Test", "v", REG_SZ, "x\0"s);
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
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(result.exitCode, 1) << shown;
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << shown << ": " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_EQ(stored("Software\\Test", "v"), "1:x\0"s);
    EXPECT_EQ(stored("x", "d"), "<no key>");
}

TEST_F(RegToolTest, AddStoresEachType) {
    struct {
        std::vector<std::string> args;
        std::string name;
        std::string stored;
    } cases[] = {
        {{"/v", "s", "/d", "text"}, "s", "1:text\0"s},
        {{"/v", "e", "/t", "REG_SZ"}, "e", "1:\0"s},
        {{"/ve", "/d", "def"}, "", "1:def\0"s},
        {{"/v", "x", "/t", "reg_expand_sz", "/d", "%P%"}, "x", "2:%P%\0"s},
        {{"/v", "m", "/t", "REG_MULTI_SZ", "/d", "a\\0b"}, "m", "7:a\0b\0\0"s},
        {{"/v", "m2", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "a#b#c"}, "m2", "7:a\0b\0c\0\0"s},
        {{"/v", "d", "/t", "REG_DWORD", "/d", "4294967295"}, "d", "4:\xff\xff\xff\xff"s},
        {{"/v", "h", "/t", "REG_DWORD", "/d", "0x1F"}, "h", "4:\x1f\0\0\0"s},
        {{"/v", "q", "/t", "REG_QWORD", "/d", "0x100000000"}, "q", "11:\0\0\0\0\1\0\0\0"s},
        {{"/v", "b", "/t", "REG_BINARY", "/d", "00ff10"}, "b", "3:\0\xff\x10"s},
        {{"/v", "n", "/t", "REG_NONE"}, "n", "0:"s},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"add", "HKCU\\Software\\Add"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = tool(args);
        EXPECT_EQ(result.exitCode, 0) << c.name << result.err;
        EXPECT_EQ(result.out, kDone);
        EXPECT_EQ(stored("Software\\Add", c.name), c.stored) << c.name;
    }
    EXPECT_EQ(tool({"ADD", "HKLM\\Only\\The\\Key"}).exitCode, 0);
    auto hive = openSqliteHive(machine);
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(hive->openKey("only\\the\\key", KEY_READ_WRITE_0x3F, key), kRegSuccess);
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
    auto answered =
        test::runTool(user, machine, {"add", "HKCU\\Software\\Test", "/v", "v", "/d", "new"}, &no);
    EXPECT_EQ(answered.exitCode, 1);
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
    EXPECT_EQ(stored("Software\\Test\\Sub", "w"), "<no key>");
}

TEST_F(RegToolTest, CorruptHiveGivesOneLine) {
    test::writeFile(user, std::string(4096, 'x'));
    const auto result = tool({"query", "HKCU\\Software"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "chromaset-reg: ERROR: the registry file " + user +
                              " cannot be read: file is not a database\n");
    EXPECT_EQ(test::readFile(user), std::string(4096, 'x'));
}

TEST_F(RegToolTest, HelpPrintsUsage) {
    const auto result = tool({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.rfind("Usage:\n  chromaset-reg query", 0), 0u) << result.out;
}

}  // namespace
}  // namespace chromaset
