// SPDX-License-Identifier: MIT
// chromaset-reg export and import, run as the real binary.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    // A key that cannot be opened gives a line of its own, so a test can expect a deleted key by
    // comparing text.
    if (hive.openKey(path, kKeyReadWriteAccess, key) != kRegSuccess) {
        out += "[" + path + "] missing\n";
        return;
    }
    out += "[" + path + "]\n";
    std::string name, data;
    uint32_t type;
    // The default value first, as a registry file gives it; the others in their order.
    std::string defaultLine, lines;
    // Values are numbered from 0, and the first index that fails ends the loop.
    for (uint32_t i = 0; key->enumValue(i, name, type, data) == kRegSuccess; ++i) {
        // A new stream for each value: std::hex stays in force once set, and the next value's type
        // would otherwise be written in hex.
        std::ostringstream line;
        line << "  \"" << name << "\" " << type << " ";
        // Each half of the byte is written as one digit, so 0x05 gives "05" without any padding.
        // The shift and the mask also turn the character into an int, which is printed as a number
        // rather than as a character.
        for (unsigned char c : data) line << std::hex << (c >> 4) << (c & 15);
        (name.empty() ? defaultLine : lines) += line.str() + "\n";
    }
    out += defaultLine + lines;
    // The names are collected before the recursion, so the listing of this key is complete before
    // any subkey is opened.
    std::vector<std::string> subKeys;
    for (uint32_t i = 0; key->enumSubKey(i, name) == kRegSuccess; ++i) subKeys.push_back(name);
    // An empty path stands for the root of the hive; its subkeys get no leading backslash, so the
    // paths in the dump can be opened as they stand.
    for (const std::string& sub : subKeys) dump(hive, path.empty() ? sub : path + "\\" + sub, out);
}

// Opens the hive file itself, so the text shows what the tool's process left on disk. With an
// empty path it covers the whole hive, which lets a test notice a change in any key.
std::string dumpFile(const std::string& file, const std::string& path) {
    auto hive = openSqliteHive(file);
    std::string out;
    dump(*hive, path, out);
    return out;
}

// For ASCII only: each byte becomes one unit with a zero high byte, so a character of two UTF-8
// bytes would turn into two wrong ones. Text beyond ASCII goes through the overload below, which a
// u"" literal selects.
std::string utf16le(const std::string& ascii) {
    std::string out = "\xff\xfe";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// A text of UTF-16 units as a file: the BOM, then each unit little-endian.
std::string utf16le(std::u16string_view text) {
    std::string out = "\xff\xfe";
    for (char16_t unit : text) {
        // The low byte goes first: the euro sign, 0x20AC, is written as AC 20. A character outside
        // the basic plane is already two units and needs no special care.
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

constexpr const char* kUnicodeStart = "Windows Registry Editor Version 5.00\r\n\r\n";

// An environment variable for the tool runs of a scope.
class ScopedEnvironment {
  public:
    // The variable is set in the test's own process and reaches the tool because the child
    // inherits the environment. The object must therefore live until the tool has been run.
    ScopedEnvironment(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    // The variable is removed, not set back to an earlier value, so two objects for one name must
    // not overlap.
    ~ScopedEnvironment() { unsetenv(name_); }
    // A copy would remove the variable when it is destroyed, while the first object still needs
    // it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
};

// Gives each test two hives that start out absent and a folder for registry files. What a run
// imports goes into the hive it names, which is how a test can import into a second, empty hive
// and compare it with the first.
class TransferTest : public ::testing::Test {
  protected:
    test::TempFolder folder;
    std::string user = folder / "hkcu.sqlite";
    std::string machine = folder / "hklm.sqlite";

    void store(const std::string& path, const std::string& name, uint32_t type,
               const std::string& data) {
        test::storeValue(user, path, name, type, data);
    }
    // Each call overwrites the same in.reg and passes the bytes on unchanged, so the caller
    // decides about byte order mark, encoding and line ends. Only the user hive can be chosen;
    // keys under HKEY_LOCAL_MACHINE go to the fixture's machine hive.
    test::ToolResult importText(const std::string& bytes, const std::string& hive) {
        const std::string file = folder / "in.reg";
        test::writeFile(file, bytes);
        return test::runTool(hive, machine, {"import", file});
    }
};

// Stores values that are hard to write as text, exports them in both forms and imports them again.
// Types, bytes and names must come back unchanged, among them strings without a final NUL, with
// extra ones or with bytes that are not UTF-8, and numbers with too few bytes.
TEST_F(TransferTest, ExportRoundTripsEveryValueInBothForms) {
    std::string longBinary;
    // The cast keeps the low eight bits, so the bytes run from 00 to ff and start again at 256.
    // That covers each byte value and needs several continued lines in the exported file.
    for (int i = 0; i < 300; ++i) longBinary += static_cast<char>(i);
    const std::string longName(100, 'n');
    struct {
        // Names are C strings because none of them contains a NUL; the data is a std::string
        // because much of it does.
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
        {"Umlaut ÄÖÜ", REG_SZ, "Grüße 日本 \xF0\x9F\x8E\xA8\0"s},
        {"Exp", REG_EXPAND_SZ, "%HOME%\\x\0"s},
        {"ExpOpen", REG_EXPAND_SZ, "%HOME%"s},
        {"ExpEmpty", REG_EXPAND_SZ, ""s},
        {"Multi", REG_MULTI_SZ, "a\0bc\0\0"s},
        {"MultiOpen", REG_MULTI_SZ, "a\0bc"s},
        {"MultiNotUtf8", REG_MULTI_SZ, "\xe9t\xe9\0\0"s},
        {"Bin", REG_BINARY, longBinary},
        {"EmptyBin", REG_BINARY, ""s},
        {"Dw", REG_DWORD, "\x1f\0\0\0"s},
        {"ShortDw", REG_DWORD, "\x01\x02"s},
        {"BigEndian", 5, "\x01\x02\x03\x04"s},
        {"Qw", REG_QWORD, "\1\2\3\4\5\6\7\x08"s},
        {"None", REG_NONE, ""s},
        {"NoneText", REG_NONE, "T\0e\0\0\0"s},
        {"Odd type", 0x12345, "\x01"s},
        {"quote\"and\\slash", REG_SZ, "v\0"s},
        {"name \xff not UTF-8", REG_SZ, "v\0"s},
        {longName.c_str(), REG_BINARY, "\x01\x02"s},
    };
    for (const auto& v : values) store("Software\\RT", v.name, v.type, v.data);
    // Stored last but exported first, so in a freshly imported hive it comes before the others.
    // The dump puts the default value first for the same reason; otherwise the comparison would
    // fail on order alone.
    store("Software\\RT", "", REG_SZ, "default last\0"s);
    // Sub Key has no value of its own, so this also shows whether a key that only leads to another
    // one comes back.
    store("Software\\RT\\Sub Key\\Deeper", "x", REG_SZ, "y\0"s);
    store("Software\\RT\\Ärger 日本", "", REG_DWORD, "\0\0\0\0"s);
    store("Software\\RT\\Empty", "", REG_NONE, ""s);
    const std::string before = dumpFile(user, "Software\\RT");

    // REGEDIT4 in UTF-8 (code page 65001) carries every name; the form in a code page has a
    // test of its own.
    const ScopedEnvironment utf8("CHROMASET_CODEPAGE", "65001");
    for (const bool regedit4 : {false, true}) {
        SCOPED_TRACE(regedit4 ? "REGEDIT4" : "5.00");
        // The file name is at index 2, and the second export below relies on that position when it
        // replaces the name.
        std::vector<std::string> args = {"export", "HKCU\\Software\\RT", folder / "out.reg", "/y"};
        if (regedit4) args.push_back("/REGEDIT4");
        const auto done = test::runTool(user, machine, args);
        ASSERT_EQ(done.exitCode, 0) << done.err;
        const std::string first = test::readFile(folder / "out.reg");
        const std::string header = regedit4 ? "REGEDIT4\n\n"s : utf16le(kUnicodeStart).substr(0);
        EXPECT_EQ(first.rfind(header, 0), 0u);

        // Into a fresh hive gives the same types and bytes; its export the same file.
        const std::string fresh = folder / (regedit4 ? "fresh4.sqlite" : "fresh5.sqlite");
        // Each form gets its own empty hive; in a shared one the data from the first round could
        // hide a loss in the second.
        const auto imported = test::runTool(fresh, machine, {"import", folder / "out.reg"});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(dumpFile(fresh, "Software\\RT"), before);
        args[2] = folder / "again.reg";
        ASSERT_EQ(test::runTool(fresh, machine, args).exitCode, 0);
        // Equal files mean that the export does not depend on the order in which the values were
        // first stored, nor on anything the import might have altered.
        EXPECT_EQ(test::readFile(folder / "again.reg"), first);

        // Over the old tree in the same hive nothing changes either.
        ASSERT_EQ(test::runTool(user, machine, {"import", folder / "out.reg"}).exitCode, 0);
        EXPECT_EQ(dumpFile(user, "Software\\RT"), before);
    }

    // Every line stays within 79 columns, but for a name that is longer than a line.
    ASSERT_EQ(test::runTool(user, machine,
                            {"export", "HKCU\\Software\\RT", folder / "u8.reg", "/y", "/regedit4"})
                  .exitCode,
              0);
    // The older form ends its lines with a bare line feed, so getline leaves no carriage return
    // that would count as a column. The size is in bytes, which for text beyond ASCII is more than
    // the characters shown.
    std::istringstream lines(test::readFile(folder / "u8.reg"));
    for (std::string line; std::getline(lines, line);) {
        // The line that starts with the 100-character name cannot fit into 79 columns, as a name
        // is not broken across lines.
        if (line.rfind("\"" + longName, 0) != 0) {
            EXPECT_LT(line.size(), 80u) << line;
        }
        // A line that is indented by two spaces continues hex data and may hold nothing but hex
        // digits, commas, spaces and the backslash that continues it further.
        if (line.find("hex") == std::string::npos && line.rfind("  ", 0) == 0) {
            EXPECT_EQ(line.find_first_not_of("0123456789abcdef,\\ "), std::string::npos) << line;
        }
    }
}

// The conventional form, byte for byte: BOM, UTF-16LE, CRLF; the data of text types in
// hex(N): as UTF-16LE; other hex data the stored bytes.
TEST_F(TransferTest, ExportWritesTheConventionalFormByDefault) {
    store("Software\\Form", "", REG_SZ, "d\0"s);
    store("Software\\Form", "Näme", REG_SZ, "wért\0"s);
    store("Software\\Form", "Dw", REG_DWORD, "\x1f\0\0\0"s);
    // Stored as the five bytes 25 c3 a9 25 00, but written as four UTF-16 units:
    // 25,00,e9,00,25,00,00,00.
    store("Software\\Form", "Exp", REG_EXPAND_SZ, "%é%\0"s);
    store("Software\\Form", "Multi", REG_MULTI_SZ, "a\0b\0\0"s);
    // Quoted text implies a final NUL. This value has none, so it must go out as hex(1): or an
    // import would store one byte more.
    store("Software\\Form", "NoNul", REG_SZ, "x2"s);
    // An import completes hex(2) data that lacks a final NUL, so the export adds the comment "no
    // final NUL" to keep the stored length.
    store("Software\\Form", "Open", REG_EXPAND_SZ, "ab"s);
    // REG_NONE counts as bytes, not text: the three bytes stay 56,61,00 and are not widened to
    // UTF-16.
    store("Software\\Form", "Zero", REG_NONE, "Va\0"s);
    store("Software\\Form\\Ü", "q", REG_QWORD, "\1\0\0\0\0\0\0\0"s);
    const std::string file = folder / "form.reg";
    const auto done = test::runTool(user, machine, {"export", "HKCU\\Software\\Form", file});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(done.out, "chromaset-reg: The operation completed successfully.\n");
    EXPECT_EQ(test::readFile(file), utf16le(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                            u"[HKEY_CURRENT_USER\\Software\\Form]\r\n"
                                            u"@=\"d\"\r\n"
                                            u"\"Näme\"=\"wért\"\r\n"
                                            u"\"Dw\"=dword:0000001f\r\n"
                                            u"\"Exp\"=hex(2):25,00,e9,00,25,00,00,00\r\n"
                                            u"\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
                                            u"\"NoNul\"=hex(1):78,00,32,00\r\n"
                                            u"\"Open\"=hex(2):61,00,62,00 ;no final NUL\r\n"
                                            u"\"Zero\"=hex(0):56,61,00\r\n\r\n"
                                            u"[HKEY_CURRENT_USER\\Software\\Form\\Ü]\r\n"
                                            u"\"q\"=hex(b):01,00,00,00,00,00,00,00\r\n\r\n"));
    // /y is given because the file from the first export is still there.
    const auto older = test::runTool(
        user, machine, {"export", "HKCU\\Software\\Form\\Ü", file, "/y", "/regedit4"});
    ASSERT_EQ(older.exitCode, 0) << older.err;
    EXPECT_EQ(test::readFile(file),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Form\\\xDC]\n"  // Ü in code page 1252
              "\"q\"=hex(b):01,00,00,00,00,00,00,00\n\n");

    // Exporting over an existing file asks first; with no terminal it refuses.
    const auto refused = test::runTool(user, machine, {"export", "HKCU\\Software\\Form", file});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("there is no terminal to ask"), std::string::npos);
    // The file still starts with the older form's header, so the refused export, which would have
    // written the other form, did not touch it.
    EXPECT_EQ(test::readFile(file).rfind("REGEDIT4", 0), 0u);
}

TEST_F(TransferTest, ImportsTheUtf16FormWithBomAndCrlf) {
    // This key is deleted by a [-...] line in the file, while Keep loses a single value through
    // "gone"=- and must retain the other.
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
    // The text has only ASCII characters, so the simpler conversion is enough; the euro sign is
    // given as hex data.
    const auto result = importText(utf16le(text), user);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "chromaset-reg: The operation completed successfully.\n");
    // The hive stores text as UTF-8: the units of ac,20,00,00 become e2 82 ac 00, and
    // 25,00,50,00,25,00,00,00 becomes 25 50 25 00. The hex data of Multi and Bin is joined across
    // the continued line.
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
    // The file spells this root key in lower case, so the check also covers root names without
    // regard to case.
    EXPECT_EQ(dumpFile(user, "Software\\Keep"), "[Software\\Keep]\n  \"stays\" 1 7800\n");
    // Root keys decide the hive: one file has changed both the user and the machine hive.
    EXPECT_EQ(dumpFile(machine, "Software\\M"), "[Software\\M]\n  \"m\" 1 3100\n");
}

// A REGEDIT4 file may carry a UTF-8 byte order mark and abbreviate the root as HKCU. Its hex(2):
// data is taken as the stored bytes, 25 50 25 00, and not as UTF-16.
TEST_F(TransferTest, ImportsTheOlderFormInUtf8WithBom) {
    const std::string text =
        "\xEF\xBB\xBFREGEDIT4\n\n"
        "; a comment\n"
        "[HKCU\\Software\\Ü]\n"
        "\"Name ä\"=\"Wert ö\"\n"
        "\"Exp\"=hex(2):25,50,25,00\n";
    const auto result = importText(text, user);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The key was written as Ü and is looked up as ü, so matching ignores case beyond ASCII too.
    // The heading repeats the path that was asked for, not the stored spelling.
    EXPECT_EQ(dumpFile(user, "Software\\ü"),
              "[Software\\ü]\n  \"Name ä\" 1 5765727420c3b600\n  \"Exp\" 2 25502500\n");
}

// Each row must fail with the number of the offending line, and the hive must stay as it was,
// including what the valid part of the file would have changed.
TEST_F(TransferTest, MalformedImportNamesTheLineAndChangesNothing) {
    store("Software\\Kept", "v", REG_SZ, "x\0"s);
    // The dump covers the whole hive, so a stray key such as X from one of the rows would show up
    // as well.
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
        {good + "\"h\"=hex:41,123\n", "line 5: \"123\" is not a hex byte"},
        {good + "\"h\"=hex:41,1g\n", "line 5: \"1g\" is not a hex byte"},
        {good + "\"h\"=hex:41,,42\n", "line 5: \"\" is not a hex byte"},
        // Continuations the conventional tool refuses.
        {good + "\"h\"=hex:01,02\\\n,03\n", "line 5: hex data continued with \\ must end"},
        {good + "\"h\"=hex:01,02,\\\n,03\n", "line 6: a continued hex line may not start"},
        {good + "\"h\"=hex:01,02,\\\n  ,03\n", "line 6: a continued hex line may not start"},
        {good + "\"h\"=hex:01,0\\\n2,03\n", "line 5: hex data continued with \\ must end"},
        {good + "\"h\"=hex:01,02,\\\n  #comment\n  03\n", "line 6: a # comment may not"},
        {good + "\"h\"=hex:01,02,\\#comment\n  03\n", "line 5: \"\\#comment\" is not a hex byte"},
        {good + "\"h\"=hex:01,\\\n  02,\\\n\n", "line 6: the hex data ends with"},
        // After data only a ';' comment may follow.
        {good + "\"s\"=\"text\"#comment\n", "line 5: only a ; comment may follow"},
        {good + "\"s\"=\"text\" x\n", "line 5: only a ; comment may follow"},
        {good + "\"d\"=dword:01020304 #comment\n", "line 5: dword: must be followed"},
        {good + "\"d\"=dword:1234#5678\n", "line 5: dword: must be followed"},
        {good + "\"d\"=dword:12345678 abc\n", "line 5: dword: must be followed"},
        {good + "\"s\"=#\"text\"\n", "line 5: unknown value data"},
        {good + "\"d\"=dword:\n", "line 5: dword: must be followed"},
        {good + "\"s\"=\"open\n", "line 5: a closing double quote is missing"},
        {good + "\"s\"\n", "line 5: = is missing after the value name"},
        {good + "\"s\"=bogus\n", "line 5: unknown value data"},
        {good + "\"h\"=hex:01,\\", "line 5: the hex data ends with"},
        {good + "[HKEY_CURRENT_USER\\Software\\Unclosed\n", "line 5: a key line must end with ]"},
        {good + "[-HKEY_CURRENT_USER]\n", "line 5: a root key cannot be deleted"},
        // Escapes other than \\, \", \n and \r in data, and line breaks in a name.
        {good + "\"s\"=\"a\\tb\"\n", "line 5: a backslash in quoted data must be followed by"},
        {good + "\"s\"=\"a\\0b\"\n", "line 5: a backslash in quoted data must be followed by"},
        {good + "\"s\"=\"a\\x41\"\n", "line 5: a backslash in quoted data must be followed by"},
        {good + "\"a\\nb\"=\"b\"\n", "line 5: a backslash in a value name must be followed by"},
        {"REGEDIT4\n\"v\"=\"1\"\n", "line 2: a value must follow a [key] line"},
        {"REGEDIT5\n", "line 1: not a registry file"},
        {"", "line 1: not a registry file"},
        {"Windows Registry Editor Version 5.00\n[HKCU\\X]\n\"e\"=hex(2):41\n",
         "line 3: the text data is not valid UTF-16"},
        {"Windows Registry Editor Version 5.00\n[HKCU\\X]\n\"e\"=hex(1):00,d8\n",
         "line 3: the text data is not valid UTF-16"},
    };
    for (const auto& c : cases) {
        const auto result = importText(c.text, user);
        EXPECT_EQ(result.exitCode, 1) << c.text;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << c.text << "\n" << result.err;
        EXPECT_NE(result.err.find("Nothing was imported."), std::string::npos) << result.err;
        // One line in total: the reason and "Nothing was imported." must not be split over two.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(dumpFile(user, ""), before) << c.text;
    }
    // A UTF-16 file whose error is on its third line.
    const auto result = importText(utf16le("REGEDIT4\r\n[HKCU\\X]\r\n!\r\n"), user);
    EXPECT_NE(result.err.find("line 3:"), std::string::npos) << result.err;
    // The failing row was UTF-16, so this repeats the check that nothing changed for a file that
    // had to be converted first.
    EXPECT_EQ(dumpFile(user, ""), before);
}

// REGEDIT4 files are 8-bit text in the code page a peer uses for legacy text: one that is
// not valid UTF-8 is read in ours (1252 unless CHROMASET_CODEPAGE says otherwise), valid
// UTF-8 as UTF-8; the export writes that code page and hex(1): for the texts it cannot hold.
TEST_F(TransferTest, Regedit4IsReadAndWrittenInTheCodePageOfLegacyText) {
    const std::string key = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Cp]\n";
    struct {
        const char* codePage;  // CHROMASET_CODEPAGE, "" for unset
        // Some literals are split after \xDF because a hex escape takes in as many hex digits as
        // follow: with the e of "Grüße" right behind it, the compiler would read \xDFe.
        std::string lines;     // after the key line
        // The expected bytes are UTF-8 whatever the code page of the file: byte 80 is the euro
        // sign in 1252 and is stored as e2 82 ac. In the row with hex(2):, the quoted fc becomes
        // c3 bc while the hex fc stays fc.
        std::string stored;    // the dump's value line
    } cases[] = {
        {"",
         "\"Gr\xFC\xDF"
         "e\"=\"Gr\xFC\xDF"
         "e \x80\"\n",
         "\"Grüße\" 1 "
         "4772c3bcc39f6520e282ac"
         "00"},
        {"1252", "\"v\"=\"caf\xE9\"\n", "\"v\" 1 636166c3a900"},
        {"1251", "\"v\"=\"\xCF\xF0\xE8\"\n", "\"v\" 1 d09fd180d0b800"},     // При
        {"932", "\"v\"=\"\x93\xFA\x96\x7B\"\n", "\"v\" 1 e697a5e69cac00"},  // 日本
        // Valid UTF-8 is UTF-8, whatever the code page.
        {"", "\"v\"=\"caf\xC3\xA9\"\n", "\"v\" 1 636166c3a900"},
        {"1251", "\"v\"=\"caf\xC3\xA9\"\n", "\"v\" 1 636166c3a900"},
        // hex(N): data are the bytes to store.
        {"", "\"v\"=\"\xFC\"\n\"h\"=hex(2):fc,00\n", "\"v\" 1 c3bc00\n  \"h\" 2 fc00"},
        // 65001: the bytes as they are.
        {"65001", "\"v\"=\"\xFC\"\n", "\"v\" 1 fc00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const ScopedEnvironment codePage("CHROMASET_CODEPAGE", c.codePage);
        const auto result = importText(key + c.lines, user);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(dumpFile(user, "Software\\Cp"), "[Software\\Cp]\n  " + c.stored + "\n");
        // The rows share one key, so it is deleted after each; otherwise values with other names,
        // such as "Grüße", would appear in the next row's dump.
        ASSERT_EQ(test::runTool(user, machine, {"delete", "HKCU\\Software\\Cp", "/f"}).exitCode, 0);
    }
    {
        // A byte the code page does not map: the line, and nothing imported.
        const ScopedEnvironment codePage("CHROMASET_CODEPAGE", "932");
        const auto result = importText(key + "\"a\"=\"x\"\n\"v\"=\"\x81\x20\"\n", user);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("line 5: the text is neither UTF-8 nor in code page 932. "
                                  "Nothing was imported."),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(dumpFile(user, "Software\\Cp"), "[Software\\Cp] missing\n");
    }

    // The export: 1252 text quoted in 1252; what 1252 lacks, a line break, and text whose 1252
    // bytes would read as UTF-8 ("Ã©" is C3 A9) as hex(1):, their stored bytes.
    store("Software\\Cp", "Grüße", REG_SZ, "Grüße €\0"s);
    // Code page 1252 has no Japanese characters, so the export must switch to hex(1): with the
    // stored UTF-8 bytes, e6 97 a5 for the first character.
    store("Software\\Cp", "jp", REG_SZ, "日本\0"s);
    store("Software\\Cp", "nl", REG_SZ, "a\nb\0"s);
    const std::string file = folder / "cp.reg";
    // No code page is set at this point, as the objects that set one have gone out of scope, so
    // the export uses 1252.
    auto done = test::runTool(user, machine, {"export", "HKCU\\Software\\Cp", file, "/regedit4"});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(test::readFile(file),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Cp]\n"
              "\"Gr\xFC\xDF"
              "e\"=\"Gr\xFC\xDF"
              "e \x80\"\n"
              "\"jp\"=hex(1):e6,97,a5,e6,9c,ac,00\n"
              "\"nl\"=hex(1):61,0a,62,00\n\n");
    const std::string before = dumpFile(user, "Software\\Cp");
    const std::string fresh = folder / "fresh.sqlite";
    ASSERT_EQ(test::runTool(fresh, machine, {"import", file}).exitCode, 0);
    // Quoted text went out in 1252 and the rest as hex, and an import has to bring both back to
    // the same stored bytes.
    EXPECT_EQ(dumpFile(fresh, "Software\\Cp"), before);

    // Text whose 1252 bytes would read back as UTF-8 ("Ã©" is C3 A9), in a file that would be
    // valid UTF-8 as a whole: its data goes out as hex(1):, a name cannot.
    store("Software\\Amb", "mojibake", REG_SZ, "Ã©\0"s);
    // The two characters are stored as c3 83 c2 a9. In 1252 they would be the bytes c3 a9, which
    // an import would take for the single character é, so the data is written in hex.
    done = test::runTool(user, machine, {"export", "HKCU\\Software\\Amb", file, "/regedit4", "/y"});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(test::readFile(file),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Amb]\n"
              "\"mojibake\"=hex(1):c3,83,c2,a9,00\n\n");
    ASSERT_EQ(test::runTool(fresh, machine, {"import", file}).exitCode, 0);
    EXPECT_EQ(dumpFile(fresh, "Software\\Amb"), dumpFile(user, "Software\\Amb"));
    // Now the ambiguous text is a value's name. Names have no hex form, so the export has to fail
    // instead of writing a file that reads back differently.
    store("Software\\Amb", "Ã©", REG_SZ, "x\0"s);
    done = test::runTool(user, machine, {"export", "HKCU\\Software\\Amb", file, "/regedit4", "/y"});
    EXPECT_EQ(done.exitCode, 1);
    EXPECT_NE(done.err.find("would read back as UTF-8"), std::string::npos) << done.err;

    // A name that the code page cannot hold is refused, and the file is left alone.
    store("Software\\Cp\\日本", "", REG_SZ, "x\0"s);
    // /y rules out the overwrite question as the cause of the failure.
    done = test::runTool(user, machine, {"export", "HKCU\\Software\\Cp", file, "/regedit4", "/y"});
    EXPECT_EQ(done.exitCode, 1);
    EXPECT_EQ(done.err,
              "chromaset-reg: ERROR: Cannot export: the key "
              "HKEY_CURRENT_USER\\Software\\Cp\\日本 cannot be written in code page "
              "1252 (export without /regedit4, or set CHROMASET_CODEPAGE).\n");
    // The file still holds the export of Amb from before: neither of the two failed exports has
    // replaced or emptied it.
    EXPECT_NE(test::readFile(file).find("mojibake"), std::string::npos);  // the earlier file
}

// What the conventional tool accepts: comments after data and after a continuing backslash,
// blank lines and ';' lines inside continued hex data, '#' and ';' comment lines; hex(2) and
// hex(7) data without a final NUL get one.
TEST_F(TransferTest, ImportAcceptsWhatTheConventionalToolAccepts) {
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Snip]\n";
    struct {
        std::string lines;   // after the key line
        // Written with spaces between some bytes to set off a part, such as the NUL that the
        // import adds; the loop takes spaces out before comparing.
        std::string stored;  // the dump's value line
    } cases[] = {
        {"\"v\"=\"Value 2\";comment\n", "\"v\" 1 56616c7565203200"},
        {"\"v\"=\"Value1\"  ;comment\n", "\"v\" 1 56616c75653100"},
        {"\"v\"=\"Value2\"\t\t;comment\n", "\"v\" 1 56616c75653200"},
        {"\"v\"=\"a;b#c\"\n", "\"v\" 1 613b622363 00"},
        {"\"v\"=dword:02040608 ;comment\n", "\"v\" 4 08060402"},
        {"\"v\"=dword:1234;5678\n", "\"v\" 4 34120000"},
        {"\"v\"=dword:1\n", "\"v\" 4 01000000"},
        {"\"v\"=hex:11,22,;comment\n", "\"v\" 3 1122"},
        {"\"v\"=hex:11,22 ;comment\n", "\"v\" 3 1122"},
        {"\"v\"=hex:11,22,\\;comment\n  33,44\n", "\"v\" 3 11223344"},
        {"\"v\"=hex:11,\\;#comment\n  22\n", "\"v\" 3 1122"},
        {"\"v\"=hex:11,22,\\\n\n  33,\\;comment\n\n  44\n", "\"v\" 3 11223344"},
        {"\"v\"=hex:11,\\\n  ;comment\n  22\n", "\"v\" 3 1122"},
        {"\"v\"=hex:\\\n  11,22\n", "\"v\" 3 1122"},
        {"#comment\n    #\"c\"=\"1\"\n    ;\"c\"=\"2\"\n\"v\"=\"x\"\n", "\"v\" 1 7800"},
        {"\"v\"=- ;gone\n\"w\"=\"x\"\n", "\"w\" 1 7800"},
        // hex(2) and hex(7) completed with a NUL, unless marked as stored without one.
        {"\"v\"=hex(2):25,50,41,\\;comment\n  54,48,\n", "\"v\" 2 2550415448 00"},
        {"\"v\"=hex(2):25,50,00\n", "\"v\" 2 255000"},
        {"\"v\"=hex(7):4c,69,6e,65\n", "\"v\" 7 4c696e6500"},
        {"\"v\"=hex(7):\n", "\"v\" 7 "},
        {"\"v\"=hex(2):61,62 ;no final NUL\n", "\"v\" 2 6162"},
        {"\"v\"=hex(1):61,62\n", "\"v\" 1 6162"},
        {"\"v\"=hex(0):61,62\n", "\"v\" 0 6162"},
        // Line breaks as the conventional tool writes them, and the escapes we write.
        {"\"v\"=\"a\\nb\"\n", "\"v\" 1 610a62 00"},
        {"\"v\"=\"a\\r\\n\\\\n\\\"\"\n", "\"v\" 1 610d0a 5c6e 22 00"},
    };
    for (const auto& c : cases) {
        const auto result = importText("REGEDIT4\n\n" + key + c.lines, user);
        EXPECT_EQ(result.exitCode, 0) << c.lines << result.err;
        std::string expected = c.stored;
        // Spaces are removed from the expected text and from the dump alike. A wrong space in a
        // name would therefore pass, but none of these names contains one.
        expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
        std::string got = dumpFile(user, "Software\\Snip");
        got.erase(std::remove(got.begin(), got.end(), ' '), got.end());
        EXPECT_EQ(got, "[Software\\Snip]\n" + expected + "\n") << c.lines;
        // The rows reuse the key, so it has to be gone before the next one; the row that deletes
        // "v" and sets "w" would otherwise leave "w" behind.
        ASSERT_EQ(test::runTool(user, machine, {"delete", "HKCU\\Software\\Snip", "/f"}).exitCode,
                  0);
    }
    // The 5.00 form: the same rules, the text data in UTF-16LE.
    const auto result = importText(utf16le(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                           u"[HKEY_CURRENT_USER\\Software\\Snip]\r\n"
                                           u"\"ä\"=hex(2):e4,00,\\ ;comment\r\n\r\n  62,00\r\n"
                                           u"\"m\"=hex(7):61,00,00,00,62,00 ;comment\r\n"),
                                   user);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The units e4,00 and 62,00 become c3 a4 62, and one NUL is added. The REG_MULTI_SZ gets one
    // NUL as well, not the two that would end a complete list.
    EXPECT_EQ(dumpFile(user, "Software\\Snip"),
              "[Software\\Snip]\n  \"ä\" 2 c3a46200\n  \"m\" 7 61006200\n");
}

// The import has to look at what kind of file it is given before reading it: a FIFO without a
// writer would block the tool, and /dev/zero never ends.
TEST_F(TransferTest, ImportRefusesWhatIsNotARegularFileOrTooLarge) {
    store("Software\\Kept", "v", REG_SZ, "x\0"s);
    const std::string before = dumpFile(user, "");
    const std::string fifo = folder / "fifo.reg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = folder / "large.reg";
    test::writeFile(large, "REGEDIT4\n");
    // (64 << 20) + 1 is 67108865 bytes, a single byte over the limit and the number that the
    // message must show.
    ASSERT_EQ(truncate(large.c_str(), (64 << 20) + 1), 0);  // sparse: takes no room
    struct {
        std::string file;
        std::string message;
    } cases[] = {
        {folder.path(), "Cannot import " + folder.path() + ": it is a folder, not a file."},
        {"/dev/zero", "Cannot import /dev/zero: it is not a regular file."},
        {fifo, "Cannot import " + fifo + ": it is not a regular file."},
        {large, "Cannot import " + large + ": it has 67108865 bytes, more than the 64 MiB"},
        {folder / "nope.reg", "Cannot import " + folder / "nope.reg" + ": No such file"},
    };
    for (const auto& c : cases) {
        const auto result = test::runTool(user, machine, {"import", c.file});
        EXPECT_EQ(result.exitCode, 1) << c.file;
        // Only the start of the message is compared, so the rest, such as the system's full error
        // text, is left open.
        EXPECT_EQ(result.err.rfind("chromaset-reg: ERROR: " + c.message, 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_EQ(dumpFile(user, ""), before);
}

// An import that fails in one hive leaves both as they were: here the machine hive lies on a
// file system that the import fills up.
TEST_F(TransferTest, ImportThatFillsTheMachineHiveChangesNeitherHive) {
    const std::string small = folder / "small";
    ASSERT_EQ(mkdir(small.c_str(), 0700), 0);
    // Mounting needs privileges that a test run may lack, and the test is then skipped, not
    // failed.
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    // Unmounts when the test's body ends, however it ends. That comes before the fixture's folder
    // is removed, which could not delete a directory that is still a mount point. MNT_DETACH lets
    // this succeed even while something there is in use.
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};
    const std::string fullMachine = small + "/hklm.sqlite";
    store("Software\\Both", "user", REG_SZ, "before\0"s);
    test::storeValue(fullMachine, "Software\\Both", "machine", REG_SZ, "before\0"s);
    // Both hives are recorded in full before the import, as the claim is about both.
    const std::string userBefore = dumpFile(user, ""), machineBefore = dumpFile(fullMachine, "");

    // The user hive's changes stand first in the file and would succeed by themselves, so a tool
    // that finished one hive before trying the other would leave "after" in the user hive.
    std::string text =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Both]\n\"user\"=\"after\"\n"
        "\"more\"=\"x\"\n\n[HKEY_LOCAL_MACHINE\\Software\\Both]\n\"big\"=hex:";
    // 524288 bytes of data and a last one below, about twice the 256 KiB of the file system. A
    // break after each 24th byte keeps the lines short; the text is about 1.7 million characters,
    // well under the import's size limit.
    for (int i = 0; i < 512 * 1024; ++i) text += i % 24 == 23 ? "00,\\\n  " : "00,";
    // The last byte has no comma or backslash behind it, which ends the hex data. The value after
    // it would replace the "before" in the machine hive.
    text += "00\n\"machine\"=\"after\"\n";
    // Placed in the outer folder, not in the small file system, which has no room for it.
    const std::string file = folder / "big.reg";
    test::writeFile(file, text);
    const auto result = test::runTool(user, fullMachine, {"import", file});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot be written: the file system is full."), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Nothing was imported."), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // The user hive lies on a file system with room, so it stays unchanged only if its part is
    // held back or undone when the machine hive fails.
    EXPECT_EQ(dumpFile(user, ""), userBefore);
    EXPECT_EQ(dumpFile(fullMachine, ""), machineBefore);

    // With room again the same file imports into both.
    ASSERT_EQ(mount("tmpfs", small.c_str(), "tmpfs", MS_REMOUNT, "size=16m"), 0);
    // A remount keeps the files and only raises the limit. Success now shows that the file was
    // well formed and that the lack of room alone stopped the first attempt.
    const auto again = test::runTool(user, fullMachine, {"import", file});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // 61 66 74 65 72 00 is "after" with its final NUL, so both hives now hold the values from the
    // file.
    EXPECT_NE(dumpFile(user, "").find("\"user\" 1 616674657200"), std::string::npos);
    EXPECT_NE(dumpFile(fullMachine, "").find("\"machine\" 1 616674657200"), std::string::npos);
}

}  // namespace
}  // namespace chromaset
