// SPDX-License-Identifier: MIT
#include "process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

// Starts a child process with its output on two pipes, reads both pipes while a deadline runs,
// then reaps the child and decodes how it ended. RunningProcess carries the pid and read ends from
// startProcess to finishProcess, which takes over the descriptors and closes them. Between the two
// calls the caller can act while the child runs; runProcess joins them when there is nothing to do
// in between.
extern char** environ;

namespace chromaset::test {

RunningProcess startProcess(const std::string& program, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment,
                            const std::string& workingFolder) {
    RunningProcess running;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return running;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        close(out[0]);
        close(err[0]);
        // Runs before execv, so a relative program path is resolved from the working folder. A
        // failure here ends with 127, the same status as a failed execv.
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(127);
        for (const auto& [name, value] : environment) {
            // An empty value removes the variable from the child, so this map cannot pass on a
            // variable that is set but empty. Variables not named are inherited.
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent has to drop its write ends, or read would never report end of file after the
    // child exits.
    close(out[1]);
    close(err[1]);
    running.pid = child;
    running.standardOutput = out[0];
    running.standardError = err[0];
    return running;
}

ProcessResult finishProcess(RunningProcess& process, int timeoutSeconds) {
    ProcessResult result;
    if (process.pid < 0) return result;
    const pid_t child = process.pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{process.standardOutput, POLLIN, 0}, {process.standardError, POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        // A timeout or an interrupted poll goes back to the deadline check, which alone decides
        // whether time is up.
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A pipe whose writer has closed may report POLLHUP without POLLIN; reading it then
            // returns 0 and retires it. The fd of -1 makes poll skip the entry from then on.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.standardOutput : result.standardError).append(buffer, n);
            }
        }
    }
    for (pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.killedBy = WTERMSIG(status);
    // Clears the caller's handle, so a second call returns a default result instead of waiting on
    // a pid already reaped.
    process = RunningProcess{};
    return result;
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const std::string& workingFolder, int timeoutSeconds) {
    RunningProcess running = startProcess(program, arguments, environment, workingFolder);
    return finishProcess(running, timeoutSeconds);
}

}  // namespace chromaset::test
