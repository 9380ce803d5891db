// SPDX-License-Identifier: MIT
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

// Runs child programs with their output captured in files, and cuts up, decodes or checks the text
// a test reads back. runTool and runScript each build an argument list and hand it to spawn, which
// waits for the child and then reads both output files through readBytes into a RunResult. The
// text helpers share no state: two split a string, two rely on ICU. The captures have fixed names
// in the working folder, so two runs at the same time need separate folders.
extern char** environ;

namespace sample_test {

namespace {

RunResult spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
                const fs::path& workDir) {
    const fs::path outFile = workDir / "run.out";
    const fs::path errFile = workDir / "run.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // These pointers lead into the strings of argv, so argv must not change until posix_spawn has
    // returned; the same holds for envStrings below.
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    // A name that is also inherited ends up in the list twice, the extra entry first; nothing here
    // merges them.
    std::vector<std::string> envStrings = extraEnv;
    for (char** e = environ; *e != nullptr; ++e) {
        envStrings.emplace_back(*e);
    }
    std::vector<char*> env;
    for (auto& e : envStrings) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    // Unlike posix_spawnp this does not search PATH, so args[0] has to be a path. An error comes
    // back as the return value, not in errno.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    RunResult result;
    if (rc != 0) {
        return result;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, the same code as one that never started, but its output
    // is still read.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readBytes(outFile);
    result.err = readBytes(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return result;
}

}  // namespace

RunResult runTool(const std::vector<std::string>& args, const fs::path& workDir) {
    std::vector<std::string> argv = {SAMPLE_DATA_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(argv, {}, workDir);
}

RunResult runScript(const fs::path& script, const std::string& envName, const std::string& envValue,
                    const fs::path& workDir) {
    return spawn({"/bin/sh", script.string()}, {envName + "=" + envValue}, workDir);
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "a\r\nb\r\n" gives "a" and "b": start goes 0, 3, 6 and stops at the size. Empty text gives no
// lines, and a tail without CR LF is reported and left out.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t cr = text.find("\r\n", start);
        if (cr == std::string::npos) {
            ADD_FAILURE() << "text does not end in CR LF";
            break;
        }
        const std::string line = text.substr(start, cr - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare CR or LF in: " << line;
        lines.push_back(line);
        start = cr + 2;
    }
    return lines;
}

std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // With no separator left, at is npos and the count exceeds what remains, so substr takes
        // the rest. "a,,b" gives "a", "" and "b"; empty text gives one empty part.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

std::string decodeWith(std::string_view bytes, const char* converter) {
    UErrorCode status = U_ZERO_ERROR;
    // One status runs through all the ICU calls: each returns at once if an earlier one failed, so
    // the single check at the end covers them all.
    std::unique_ptr<UConverter, void (*)(UConverter*)> from(ucnv_open(converter, &status),
                                                            ucnv_close);
    std::unique_ptr<UConverter, void (*)(UConverter*)> to(ucnv_open("UTF-8", &status), ucnv_close);
    // By default ICU puts a substitute character for a bad byte and carries on; the stop callback
    // turns it into an error.
    ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Room for four UTF-8 bytes per input byte plus 16, so 10 bytes get 56; the unused end is cut
    // off below.
    std::string out(bytes.size() * 4 + 16, '\0');
    char* target = out.data();
    const char* source = bytes.data();
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source,
                   bytes.data() + bytes.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                   &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("cannot decode with ") + converter);
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // With no destination ICU only measures: valid text that is not empty reports a buffer
    // overflow, which therefore counts as success, while malformed bytes give a different error.
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

}  // namespace sample_test
