// Runs a program of ours as a child process with extra environment variables, collecting its
// exit status and standard error, with a time limit so that a hang fails the test.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace chromaset::test {

struct ProcessResult {
    int exitStatus = -1;  // -1 when it did not exit normally (killed, timed out)
    bool timedOut = false;
    std::string standardOutput;
    std::string standardError;
};

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const std::string& workingFolder = "", int timeoutSeconds = 120);

}  // namespace chromaset::test
