// SPDX-License-Identifier: MIT
// Runs the real chromaset-reg binary with its hives in a test's folder.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/sqlite_hive.h"

namespace chromaset::test {

// Starts the tool as a child process and gathers what it printed and how it ended, so that tests
// judge the binary from outside. The child gets its hive files through two environment variables,
// its output comes back through two pipes, and its stdin is chosen by the caller. The parent
// drains both pipes first and waits for the child afterwards; the other way round, a child that
// fills a pipe would never end. Fixture values are written into a hive file directly, without the
// tool, before a run reads them.
struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Without a terminal stdin is /dev/null; with `terminalAnswer` stdin is a pseudo-terminal
// that holds the answer already typed.
inline ToolResult runTool(const std::string& userHive, const std::string& machineHive,
                          const std::vector<std::string>& args,
                          const std::string* terminalAnswer = nullptr) {
    int outPipe[2], errPipe[2];
    // An early return leaves exitCode at -1, which a program that ends normally cannot give: exit
    // statuses run from 0 to 255.
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    int master = -1;
    std::string slaveName;
    if (terminalAnswer) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
        slaveName = ptsname(master);
    }
    const pid_t child = fork();
    if (child == 0) {
        const int in =
            terminalAnswer ? open(slaveName.c_str(), O_RDWR) : open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        setenv("CHROMASET_HKCU", userHive.c_str(), 1);
        setenv("CHROMASET_HKLM", machineHive.c_str(), 1);
        std::vector<char*> argv;
        static std::string program = CHROMASET_REG_TOOL;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent holds these write ends open, read would never report the end of the output,
    // even after the child is gone.
    close(outPipe[1]);
    close(errPipe[1]);
    if (terminalAnswer) {
        const ssize_t written = write(master, terminalAnswer->data(), terminalAnswer->size());
        (void)written;
    }
    ToolResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, 20000) <= 0) break;  // a hang fails the test instead of blocking it
        for (pollfd& fd : fds) {
            if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t got = read(fd.fd, buffer, sizeof buffer);
            // poll skips entries with a negative descriptor, so a finished pipe is ignored while
            // the other is still read.
            if (got <= 0) {
                close(fd.fd);
                fd.fd = -1;
                --open;
                continue;
            }
            (fd.fd == outPipe[0] ? result.out : result.err)
                .append(buffer, static_cast<size_t>(got));
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    // Pipes are still open here only after a timeout or a failed poll; without the kill, waitpid
    // could block on a hung child.
    if (open > 0) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (master >= 0) close(master);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Writes one value straight into a hive file, as a fixture for the tool.
inline void storeValue(const std::string& hiveFile, const std::string& path,
                       const std::string& name, uint32_t type, const std::string& data) {
    auto hive = openSqliteHive(hiveFile);
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(hive->createKey(path, kKeyReadWriteAccess, key), kRegSuccess);
    ASSERT_EQ(key->setValue(name, type, data), kRegSuccess);
}

}  // namespace chromaset::test
