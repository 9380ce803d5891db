// SPDX-License-Identifier: MIT
// Interoperation with the conventional registry tool as Wine provides it: what chromaset-reg
// exports in the 5.00 form, Wine's "reg import" reads and Wine's "reg export" writes back,
// and chromaset-reg imports that to the same types and bytes. Runs only where the `wine`
// program is installed (Debian: apt-get install wine); skips with a message elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/sqlite_hive.h"
#include "support/temp_folder.h"
#include "tool_runner.h"

namespace chromaset {
namespace {

using namespace std::string_literals;

struct Ran {
    int exitCode = -1;
    std::string output;
};

// Runs a program with extra environment variables; output and errors together. Gives up
// (killing it) after `seconds`.
Ran run(const std::vector<std::string>& args, const std::vector<std::string>& environment,
        int seconds = 120) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        for (const std::string& assignment : environment) putenv(strdup(assignment.c_str()));
        unsetenv("DISPLAY");
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    Ran ran;
    pollfd fd{out[0], POLLIN, 0};
    while (poll(&fd, 1, seconds * 1000) > 0) {
        char buffer[4096];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        ran.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    kill(child, SIGKILL);  // no-op when it has ended
    int status = 0;
    waitpid(child, &status, 0);
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

bool wineInstalled() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/wine").c_str(), X_OK) == 0) return true;
    return false;
}

// A path as Wine's programs name it: on drive Z:, which is the root folder.
std::string windowsPath(const std::string& path) {
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

// Every value under the key, sorted (Wine exports values in name order, we in creation
// order), as "key|name|type|hex bytes" lines.
void dump(RegistryHive& hive, const std::string& path, std::vector<std::string>& lines) {
    std::unique_ptr<RegistryKey> key;
    if (hive.openKey(path, kKeyReadWriteAccess, key) != kRegSuccess) {
        lines.push_back(path + " missing");
        return;
    }
    lines.push_back(path);
    std::string name, data;
    uint32_t type = 0;
    for (uint32_t i = 0; key->enumValue(i, name, type, data) == kRegSuccess; ++i) {
        std::ostringstream line;
        line << path << "|" << name << "|" << type << "|";
        for (unsigned char c : data) line << std::hex << (c >> 4) << (c & 15);
        lines.push_back(line.str());
    }
    std::vector<std::string> subKeys;
    for (uint32_t i = 0; key->enumSubKey(i, name) == kRegSuccess; ++i) subKeys.push_back(name);
    for (const std::string& sub : subKeys) dump(hive, path + "\\" + sub, lines);
}

std::string sortedDump(const std::string& file, const std::string& path) {
    auto hive = openSqliteHive(file);
    std::vector<std::string> lines;
    dump(*hive, path, lines);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

TEST(WineInterop, UnicodeExportTravelsThroughWineAndBack) {
    if (!wineInstalled()) GTEST_SKIP() << "Wine is not installed (apt-get install wine); skipped";
    test::TempFolder folder;
    const std::string user = folder / "hkcu.sqlite", machine = folder / "hklm.sqlite";
    const std::vector<std::string> wine = {"WINEPREFIX=" + folder / "prefix", "WINEDEBUG=-all",
                                           "WINEDLLOVERRIDES=mscoree,mshtml="};
    const std::string key = "Software\\Chromaset Interop";
    struct {
        std::string path, name;
        uint32_t type;
        std::string data;
    } values[] = {
        {key, "", REG_SZ, "default\0"s},
        {key, "Text", REG_SZ, "a \"q\" \\ b\0"s},
        {key, "Grüße 日本", REG_SZ, "Wert ÄÖÜ €\0"s},
        {key, "Emoji", REG_SZ, "\xF0\x9F\x8E\xA8\0"s},
        {key, "Empty", REG_SZ, "\0"s},
        {key, "NotUtf8", REG_SZ, "\xff\xfe\x80\0"s},
        {key, "Expand", REG_EXPAND_SZ, "%HOME%\\é\0"s},
        {key, "Multi", REG_MULTI_SZ, "a\0bé\0\0"s},
        {key, "Binary", REG_BINARY, "\x00\x01\xfe\xff"s},
        {key, "NoBytes", REG_BINARY, ""s},
        {key, "Dword", REG_DWORD, "\x1f\x00\x00\x80"s},
        {key, "BigEndian", 5, "\x01\x02\x03\x04"s},
        {key, "Qword", REG_QWORD, "\1\2\3\4\5\6\7\x08"s},
        {key, "None", REG_NONE, "T\0e\0\0\0"s},
        {key, "Odd type", 0x100, "\x01\x02"s},
        {key + "\\Ärger 日本", "", REG_DWORD, "\0\0\0\0"s},
        {key + "\\Sub\\Deeper", "x", REG_SZ, "y\0"s},
    };
    // Left out on purpose, as faults of Wine's export: a REG_SZ that is not exactly text and
    // one NUL (Wine cuts it at its first NUL) and a REG_DWORD of other than 4 bytes (Wine
    // writes four); and, as the conventional tool's rule, hex(2)/hex(7) data stored without
    // a final NUL (its import completes them).
    for (const auto& v : values) test::storeValue(user, v.path, v.name, v.type, v.data);
    const std::string before = sortedDump(user, key);

    const std::string ours = folder / "ours.reg", theirs = folder / "theirs.reg";
    const auto exported = test::runTool(user, machine, {"export", "HKCU\\" + key, ours});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const Ran imported = run({"wine", "reg", "import", windowsPath(ours)}, wine);
    ASSERT_EQ(imported.exitCode, 0) << imported.output;
    const Ran back =
        run({"wine", "reg", "export", "HKCU\\" + key, windowsPath(theirs), "/y"}, wine);
    ASSERT_EQ(back.exitCode, 0) << back.output;
    run({"wineserver", "-k"}, wine, 30);
    // The prefix's drive links point at / and at the prefix: removed first, as links.
    std::error_code ignored;
    std::filesystem::remove_all(folder / "prefix/dosdevices", ignored);

    const std::string text = test::readFile(theirs);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(0, 2), "\xff\xfe") << "Wine's export is UTF-16LE with a BOM";
    const std::string fresh = folder / "fresh.sqlite";
    const auto reimported = test::runTool(fresh, machine, {"import", theirs});
    ASSERT_EQ(reimported.exitCode, 0) << reimported.err;
    EXPECT_EQ(sortedDump(fresh, key), before);
}

// The ASCII characters of a UTF-16LE file (after its BOM); others become '?'.
std::string asciiOfUtf16(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i + 1] == 0 && static_cast<unsigned char>(bytes[i]) < 0x80 ? bytes[i] : '?';
    return text;
}

// What else crosses: a line break as Wine writes it ("a\nb"), a REGEDIT4 file in the ANSI
// code page both sides use (1252), and /reg:32 and /reg:64, which both tools take on every
// operation and refuse together.
TEST(WineInterop, LineBreaksCodePageAndViewsAgreeWithWine) {
    if (!wineInstalled()) GTEST_SKIP() << "Wine is not installed (apt-get install wine); skipped";
    test::TempFolder folder;
    const std::string user = folder / "hkcu.sqlite", machine = folder / "hklm.sqlite";
    // An English locale name gives Wine the ANSI code page 1252, ours by default.
    const std::vector<std::string> wine = {"WINEPREFIX=" + folder / "prefix", "WINEDEBUG=-all",
                                           "WINEDLLOVERRIDES=mscoree,mshtml=", "LANG=en_US.UTF-8",
                                           "LC_ALL=en_US.UTF-8"};
    const std::string key = "Software\\Chromaset Interop";

    // Into Wine: texts with line breaks in its own escapes, and our REGEDIT4 export in 1252.
    const std::string lines = folder / "lines.reg", ours4 = folder / "ours4.reg",
                      theirs = folder / "theirs.reg";
    test::writeFile(lines, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" +
                               key +
                               "\\Lines]\r\n\"Two\"=\"one\\ntwo\"\r\n\"Crlf\"=\"a\\r\\nb\"\r\n");
    test::storeValue(user, key + "\\Cp", "Grüße", REG_SZ, "Grüße € ÄÖÜ\0"s);
    test::storeValue(user, key + "\\Cp", "Ascii", REG_SZ, "plain\0"s);
    const auto ours =
        test::runTool(user, machine, {"export", "HKCU\\" + key + "\\Cp", ours4, "/regedit4"});
    ASSERT_EQ(ours.exitCode, 0) << ours.err;
    EXPECT_NE(test::readFile(ours4).find("\"Gr\xFC\xDF"
                                         "e\"=\"Gr\xFC\xDF"
                                         "e \x80 \xC4\xD6\xDC\""),
              std::string::npos);
    for (const std::string& file : {lines, ours4}) {
        const Ran imported = run({"wine", "reg", "import", windowsPath(file)}, wine);
        ASSERT_EQ(imported.exitCode, 0) << file << ": " << imported.output;
    }
    // Back out of Wine in its own form.
    const Ran exported =
        run({"wine", "reg", "export", "HKCU\\" + key, windowsPath(theirs), "/y"}, wine);
    ASSERT_EQ(exported.exitCode, 0) << exported.output;

    // The registry view: both tools give the same exit status, operation by operation.
    const std::vector<std::vector<std::string>> views = {
        {"query", "HKCU\\" + key + "\\Cp", "/v", "Ascii", "/reg:32"},
        {"add", "HKCU\\" + key + "\\View", "/v", "v", "/d", "1", "/f", "/reg:64"},
        {"query", "HKCU\\" + key + "\\Cp", "/reg:32", "/reg:64"},
        {"query", "HKCU\\" + key + "\\Cp", "/reg:33"},
    };
    std::vector<int> theirStatus;
    for (const auto& args : views) {
        std::vector<std::string> command = {"wine", "reg"};
        command.insert(command.end(), args.begin(), args.end());
        theirStatus.push_back(run(command, wine).exitCode);
    }
    run({"wineserver", "-k"}, wine, 30);
    std::error_code removed;
    std::filesystem::remove_all(folder / "prefix/dosdevices", removed);

    EXPECT_NE(asciiOfUtf16(test::readFile(theirs)).find("\"Two\"=\"one\\ntwo\""), std::string::npos)
        << "Wine writes a line break as \\n";
    const std::string fresh = folder / "fresh.sqlite";
    const auto back = test::runTool(fresh, machine, {"import", theirs});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(sortedDump(fresh, key + "\\Cp"), sortedDump(user, key + "\\Cp"));
    EXPECT_EQ(sortedDump(fresh, key + "\\Lines"), key + "\\Lines\n" + key +
                                                      "\\Lines|Crlf|1|610d0a6200\n" + key +
                                                      "\\Lines|Two|1|6f6e650a74776f00\n");
    for (std::size_t i = 0; i < views.size(); ++i) {
        const auto ran = test::runTool(user, machine, views[i]);
        EXPECT_EQ(ran.exitCode, theirStatus[i]) << views[i].back() << ": " << ran.err;
    }
    EXPECT_EQ(theirStatus, (std::vector<int>{0, 0, 1, 1}));
}

}  // namespace
}  // namespace chromaset
