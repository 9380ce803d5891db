// SPDX-License-Identifier: MIT
// chromaset-reg export, run as the real binary: the default value comes first in a key's
// block whatever order the values were stored in, in both forms of registry file.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"
#include "tool_runner.h"

namespace chromaset {
namespace {

using namespace std::string_literals;

// A text of ASCII as UTF-16LE with a BOM, as the conventional form is written.
std::string utf16le(const std::string& ascii) {
    std::string out = "\xff\xfe";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(ExportOrder, TheDefaultValueComesFirstWhenANamedValueWasStoredBeforeIt) {
    test::TempFolder folder;
    const std::string user = folder / "hkcu.sqlite";
    const std::string machine = folder / "hklm.sqlite";
    test::storeValue(user, "Software\\Order", "First", REG_SZ, "one\0"s);
    test::storeValue(user, "Software\\Order", "", REG_SZ, "default\0"s);
    test::storeValue(user, "Software\\Order", "Last", REG_SZ, "two\0"s);
    test::storeValue(user, "Software\\Order\\Sub", "x", REG_SZ, "y\0"s);
    test::storeValue(user, "Software\\Order\\Sub", "", REG_SZ, "d\0"s);
    const std::string block =
        "[HKEY_CURRENT_USER\\Software\\Order]\n@=\"default\"\n\"First\"=\"one\"\n"
        "\"Last\"=\"two\"\n\n[HKEY_CURRENT_USER\\Software\\Order\\Sub]\n@=\"d\"\n\"x\"=\"y\"\n\n";

    const std::string older = folder / "older.reg";
    const auto done =
        test::runTool(user, machine, {"export", "HKCU\\Software\\Order", older, "/regedit4"});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(test::readFile(older), "REGEDIT4\n\n" + block);

    const std::string conventional = folder / "conventional.reg";
    const auto unicode =
        test::runTool(user, machine, {"export", "HKCU\\Software\\Order", conventional});
    ASSERT_EQ(unicode.exitCode, 0) << unicode.err;
    std::string crlf;
    for (char c : block) crlf += c == '\n' ? "\r\n" : std::string(1, c);
    EXPECT_EQ(test::readFile(conventional),
              utf16le("Windows Registry Editor Version 5.00\r\n\r\n" + crlf));
}

}  // namespace
}  // namespace chromaset
