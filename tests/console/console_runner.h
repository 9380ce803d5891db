// SPDX-License-Identifier: MIT
// Runs the real program as a child with its standard error on a pipe or on a pseudo-terminal
// of a given width, watching what it writes as it writes it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace chromaset::test {

struct ConsoleRun {
    int exitStatus = -1;  // -1 when it did not exit normally or timed out
    bool timedOut = false;
    std::string standardError;  // on a terminal: everything the terminal received
};

struct ConsoleOptions {
    // 0: standard error is a pipe (standard input /dev/null); otherwise all three are a
    // pseudo-terminal this many columns wide.
    int terminalColumns = 0;
    // Called with the child and everything written so far, after each read.
    std::function<void(pid_t, const std::string&)> onOutput;
    // On a terminal, called as well with the terminal's side the test holds (to resize it).
    std::function<void(int terminal, const std::string&)> onTerminalOutput;
    int timeoutSeconds = 120;
};

ConsoleRun runConsole(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      const ConsoleOptions& options = {});

}  // namespace chromaset::test
