// chromaset-reg export and import, run as the real binary.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/registry/sqlite_hive.h"
#include "support/temp_folder.h"
#include "tool_runner.h"

namespace chromaset {
namespace {

using namespace std::string_literals;

// Every key and value under `path`, with the names' stored spelling, type and bytes in hex.
void dump(RegistryHive& hive, const std::string& path, std::string& out) {
    std::unique_ptr<RegistryKey> key;
    if (hive.openKey(path, KEY_READ_WRITE_0x3F, key) != kRegSuccess) {
        out += "[" + path + "] missing\n";
        return;
    }
    out += "[" + path + "]\n";
    std::string name, data;
    uint32_t type;
    // The default value first, as a registry file gives it; the others in their order.
    std::string defaultLine, lines;
    for (uint32_t i = 0; key->enumValue(i, name, type, data) == kRegSuccess; ++i) {
        std::ostringstream line;
        line << "  \"" << name << "\" " << type << " ";
        for (unsigned char c : data) line << std::hex << (c >> 4) << (c & 15);
        (name.empty() ? defaultLine : lines) += line.str() + "\n";
    }
    out += defaultLine + lines;
    std::vector<std::string> subKeys;
    for (uint32_t i = 0; key->enumSubKey(i, name) == kRegSuccess; ++i) subKeys.push_back(name);
    for (const std::string& sub : subKeys) dump(hive, path.empty() ? sub : path + "\\" + sub, out);
}

std::string dumpFile(const std::string& file, const std::string& path) {
    auto hive = openSqliteHive(file);
    std::string out;
    dump(*hive, path, out);
    return out;
}

std::string utf16le(const std::string& ascii) {
    std::string out = "\xff\xfe";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

class TransferTest : public ::testing::Test {
  protected:
    test::TempFolder folder;
    std::string user = folder / "hkcu.sqlite";
    std::string machine = folder / "hklm.sqlite";

    void store(const std::string& path, const std::string& name, uint32_t type,
               const std::string& data) {
        test::storeValue(user, path, name, type, data);
    }
    test::ToolResult importText(const std::string& bytes, const std::string& hive) {
        const std::string file = folder / "in.reg";
        test::writeFile(file, bytes);
        return test::runTool(hive, machine, {"import", file});
    }
};

TEST_F(TransferTest, ExportThenImportGivesTheSameTypesAndBytes) {
    std::string longBinary;
    for (int i = 0; i < 300; ++i) longBinary += static_cast<char>(i);
    const std::string longName(100, 'n');
    struct {
        const char* name;
        uint32_t type;
        std::string data;
    } values[] = {
        {"Str", REG_SZ, "a \"q\" \\ b\0"s},
        {"Empty", REG_SZ, ""s},
        {"OnlyNul", REG_SZ, "\0"s},
        {"ExtraNuls", REG_SZ, "abc\0\0\0"s},
        {"Inner", REG_SZ, "a\0b\0"s},
        {"NoTerminator", REG_SZ, "abc"s},
        {"Lines", REG_SZ, "one\r\ntwo\0"s},
        {"NotUtf8", REG_SZ, "\xff\xfe\x80\0"s},
        {"Umlaut ÄÖÜ", REG_SZ, "Grüße 日本\0"s},
        {"Exp", REG_EXPAND_SZ, "%HOME%\\x\0"s},
        {"Multi", REG_MULTI_SZ, "a\0bc\0\0"s},
        {"Bin", REG_BINARY, longBinary},
        {"EmptyBin", REG_BINARY, ""s},
        {"Dw", REG_DWORD, "\x1f\0\0\0"s},
        {"ShortDw", REG_DWORD, "\x01\x02"s},
        {"Qw", REG_QWORD, "\1\2\3\4\5\6\7\x08"s},
        {"None", REG_NONE, ""s},
        {"Odd type", 0x12345, "\x01"s},
        {"quote\"and\\slash", REG_SZ, "v\0"s},
        {longName.c_str(), REG_BINARY, "\x01\x02"s},
    };
    for (const auto& v : values) store("Software\\RT", v.name, v.type, v.data);
    store("Software\\RT", "", REG_SZ, "default last\0"s);
    store("Software\\RT\\Sub Key\\Deeper", "x", REG_SZ, "y\0"s);
    store("Software\\RT\\Ärger", "", REG_DWORD, "\0\0\0\0"s);
    store("Software\\RT\\Empty", "", REG_NONE, ""s);
    const std::string before = dumpFile(user, "Software\\RT");

    const std::string exported = folder / "out.reg";
    const auto done = test::runTool(user, machine, {"export", "HKCU\\Software\\RT", exported});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    const std::string text = test::readFile(exported);
    EXPECT_EQ(text.rfind("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\RT]\n@=\"default last\"\n", 0),
              0u)
        << text;
    EXPECT_NE(text.find("\"Str\"=\"a \\\"q\\\" \\\\ b\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Dw\"=dword:0000001f\n"), std::string::npos);
    EXPECT_NE(text.find("\"ExtraNuls\"=hex(1):61,62,63,00,00,00\n"), std::string::npos);
    EXPECT_NE(text.find("\"Qw\"=hex(b):01,02,03,04,05,06,07,08\n"), std::string::npos);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only a name longer than a line may make a line longer.
        if (line.rfind("\"" + longName, 0) != 0) {
            EXPECT_LT(line.size(), 80u) << line;
        }
        if (line.find("hex") == std::string::npos && line.rfind("  ", 0) == 0) {
            EXPECT_EQ(line.find_first_not_of("0123456789abcdef,\\ "), std::string::npos) << line;
        }
    }

    // Into a fresh hive, and over the old tree in the same hive.
    const std::string fresh = folder / "fresh.sqlite";
    const auto imported = test::runTool(fresh, machine, {"import", exported});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(dumpFile(fresh, "Software\\RT"), before);

    // Exporting over an existing file asks first; with no terminal it refuses.
    const auto refused = test::runTool(user, machine, {"export", "HKCU\\Software\\RT", exported});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(test::readFile(exported), text);
    EXPECT_EQ(
        test::runTool(user, machine, {"export", "HKCU\\Software\\RT\\Sub Key", exported, "/y"})
            .exitCode,
        0);
    EXPECT_EQ(test::readFile(exported),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\RT\\Sub Key]\n\n"
              "[HKEY_CURRENT_USER\\Software\\RT\\Sub Key\\Deeper]\n\"x\"=\"y\"\n\n");
}

TEST_F(TransferTest, ImportsTheUtf16FormWithBomAndCrlf) {
    store("Software\\Old", "v", REG_SZ, "x\0"s);
    store("Software\\Keep", "gone", REG_SZ, "x\0"s);
    store("Software\\Keep", "stays", REG_SZ, "x\0"s);
    // hex(2) and hex(7) data in this form is UTF-16LE: "%P%" and "a","b"; the euro sign is
    // outside ASCII.
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\New]\r\n"
        "@=\"default\"\r\n"
        "\"Str\"=\"a \\\"q\\\" \\\\ b\"\r\n"
        "\"Dw\"=dword:0000001F\r\n"
        "\"Exp\"=hex(2):25,00,50,00,25,00,00,00\r\n"
        "\"Multi\"=hex(7):61,00,00,00,62,00,\\\r\n"
        "  00,00,00,00\r\n"
        "\"Euro\"=hex(1):ac,20,00,00\r\n"
        "\"Bin\"=hex:01,02,\\\r\n"
        "  ff\r\n"
        "\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
        "\r\n"
        "[hkey_current_user\\Software\\Keep]\r\n"
        "\"gone\"=-\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\M]\r\n"
        "\"m\"=\"1\"\r\n";
    const auto result = importText(utf16le(text), user);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "chromaset-reg: The operation completed successfully.\n");
    EXPECT_EQ(dumpFile(user, "Software\\New"),
              "[Software\\New]\n"
              "  \"\" 1 64656661756c7400\n"
              "  \"Str\" 1 6120227122205c206200\n"
              "  \"Dw\" 4 1f000000\n"
              "  \"Exp\" 2 25502500\n"
              "  \"Multi\" 7 6100620000\n"
              "  \"Euro\" 1 e282ac00\n"
              "  \"Bin\" 3 0102ff\n");
    EXPECT_EQ(dumpFile(user, "Software\\Old"), "[Software\\Old] missing\n");
    EXPECT_EQ(dumpFile(user, "Software\\Keep"), "[Software\\Keep]\n  \"stays\" 1 7800\n");
    EXPECT_EQ(dumpFile(machine, "Software\\M"), "[Software\\M]\n  \"m\" 1 3100\n");
}

TEST_F(TransferTest, ImportsTheOlderFormInUtf8WithBom) {
    const std::string text =
        "\xEF\xBB\xBFREGEDIT4\n\n"
        "; a comment\n"
        "[HKCU\\Software\\Ü]\n"
        "\"Name ä\"=\"Wert ö\"\n"
        "\"Exp\"=hex(2):25,50,25,00\n";
    const auto result = importText(text, user);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(dumpFile(user, "Software\\ü"),
              "[Software\\ü]\n  \"Name ä\" 1 5765727420c3b600\n  \"Exp\" 2 25502500\n");
}

TEST_F(TransferTest, MalformedImportNamesTheLineAndChangesNothing) {
    store("Software\\Kept", "v", REG_SZ, "x\0"s);
    const std::string before = dumpFile(user, "");
    const std::string good = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kept]\n\"v\"=\"changed\"\n";
    struct {
        std::string text;
        std::string error;
    } cases[] = {
        {good + "junk line\n", "line 5: not a key, value or comment line"},
        {good + "[HKEY_CLASSES_ROOT\\X]\n", "line 5: unknown root key \"HKEY_CLASSES_ROOT\""},
        {good + "\"b\"=hex(zz):00\n", "line 5: hex(N): needs a type number"},
        {good + "\"d\"=dword:123456789\n", "line 5: dword: must be followed by 1 to 8 hex"},
        {good + "\"h\"=hex:01,0x2\n", "line 5: \"0x2\" is not a hex byte"},
        {good + "\"s\"=\"open\n", "line 5: a closing double quote is missing"},
        {good + "\"s\"\n", "line 5: = is missing after the value name"},
        {good + "\"s\"=bogus\n", "line 5: unknown value data"},
        {good + "\"h\"=hex:01,\\", "line 5: the hex data ends with"},
        {good + "[HKEY_CURRENT_USER\\Software\\Unclosed\n", "line 5: a key line must end with ]"},
        {good + "[-HKEY_CURRENT_USER]\n", "line 5: a root key cannot be deleted"},
        {"REGEDIT4\n\"v\"=\"1\"\n", "line 2: a value must follow a [key] line"},
        {"REGEDIT5\n", "line 1: not a registry file"},
        {"", "line 1: not a registry file"},
        {"Windows Registry Editor Version 5.00\n[HKCU\\X]\n\"e\"=hex(2):41\n",
         "line 3: the text data is not valid UTF-16"},
    };
    for (const auto& c : cases) {
        const auto result = importText(c.text, user);
        EXPECT_EQ(result.exitCode, 1) << c.text;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << c.text << "\n" << result.err;
        EXPECT_NE(result.err.find("Nothing was imported."), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(dumpFile(user, ""), before) << c.text;
    }
    // A UTF-16 file whose error is on its third line.
    const auto result = importText(utf16le("REGEDIT4\r\n[HKCU\\X]\r\n!\r\n"), user);
    EXPECT_NE(result.err.find("line 3:"), std::string::npos) << result.err;
    const auto missing = test::runTool(user, machine, {"import", folder / "nope.reg"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Cannot read"), std::string::npos);
    EXPECT_EQ(dumpFile(user, ""), before);
}

}  // namespace
}  // namespace chromaset
