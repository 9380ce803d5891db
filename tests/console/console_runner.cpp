// SPDX-License-Identifier: MIT
#include "console_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace chromaset::test {
namespace {

// Runs a program as a child process, on a pseudo-terminal or with its standard error on a pipe,
// and gathers its output until the stream ends or the deadline passes. The child's side applies
// the environment, builds argv and does not return. The parent loops over poll and read, handing
// the text so far to the callbacks after a read. It then closes its end, kills a child that ran
// out of time and reaps it before the result is returned.
[[noreturn]] void execChild(const std::string& program, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment) {
    for (const auto& [name, value] : environment) {
        // An empty value removes the variable; names not in the map are inherited.
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; _exit leaves the exit handlers and stdio buffers copied from
    // the parent alone.
    _exit(127);
}

double now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

}  // namespace

ConsoleRun runConsole(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      const ConsoleOptions& options) {
    ConsoleRun run;
    int reader = -1;
    pid_t child = -1;
    if (options.terminalColumns > 0) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(options.terminalColumns);
        child = forkpty(&reader, nullptr, nullptr, &size);
        if (child == 0) execChild(program, arguments, environment);
    } else {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return run;
        child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(pipeEnds[1], 2);
            close(pipeEnds[0]);
            execChild(program, arguments, environment);
        }
        // While the parent holds a write end, read would not report end of file after the child is
        // gone.
        close(pipeEnds[1]);
        reader = pipeEnds[0];
    }
    if (child < 0) return run;
    const double deadline = now() + options.timeoutSeconds;
    while (true) {
        // Recomputed each round, so neither output nor EINTR extends the deadline.
        const int left = static_cast<int>((deadline - now()) * 1000);
        if (left <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd fd{reader, POLLIN, 0};
        const int ready = poll(&fd, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(reader, buffer, sizeof buffer);
        if (got <= 0) break;  // the pipe closed, or the terminal's other side (EIO)
        run.standardError.append(buffer, static_cast<std::size_t>(got));
        if (options.onOutput) options.onOutput(child, run.standardError);
        if (options.onTerminalOutput && options.terminalColumns > 0)
            options.onTerminalOutput(reader, run.standardError);
    }
    close(reader);
    // The kill comes first, as waitpid blocks until the child ends.
    if (run.timedOut) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitStatus = !run.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace chromaset::test
