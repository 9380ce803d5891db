// SPDX-License-Identifier: MIT
// Runs a program of ours as a child process with extra environment variables, collecting its
// exit status and standard error, with a time limit so that a hang fails the test.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace chromaset::test {

struct ProcessResult {
    int exitStatus = -1;  // -1 when it did not exit normally (killed, timed out)
    int killedBy = 0;     // the signal that ended it, if one did
    bool timedOut = false;
    std::string standardOutput;
    std::string standardError;
};

// A child started and not yet waited for.
struct RunningProcess {
    pid_t pid = -1;
    int standardOutput = -1;  // read ends of its output pipes
    int standardError = -1;
};

RunningProcess startProcess(const std::string& program, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment,
                            const std::string& workingFolder = "");
// Collects the output until the child closes it, then waits for it; kills it after the time
// limit.
ProcessResult finishProcess(RunningProcess& process, int timeoutSeconds = 120);

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const std::string& workingFolder = "", int timeoutSeconds = 120);

}  // namespace chromaset::test
