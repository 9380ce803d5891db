// SPDX-License-Identifier: MIT
#include "console_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "support/run_sandbox.h"

namespace chromaset::test {

namespace fs = std::filesystem;

// Builds a sandbox folder for each test, fills it with generated sample data and runs the real
// programs there as child processes. SetUp prepares the environment the other methods depend on:
// runConsole is handed the map, while reg passes on this process's own variables, so both must
// hold the same settings. A test then sets the host's values through reg, runs the installer on a
// target and reads the result value back.
void ConsoleFixture::SetUp() {
    root = makeSandboxFolder("chromaset-console");
    ASSERT_FALSE(root.empty());
    source = root / "source";
    target = root / "target";
    environment = unattendedEnvironment(root);
    for (const auto& [name, value] : environment) {
        // An empty value in the map stands for a variable that must not be set at all.
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    const ConsoleRun generated = runConsole(
        CHROMASET_SAMPLE_DATA,
        {"--source", source.string(), "--target", target.string(), "--size-mb", "3", "--seed", "5"},
        environment);
    // Stops before the loops below, whose directory iterators throw if a folder is missing.
    ASSERT_EQ(generated.exitStatus, 0) << generated.standardError;
    for (const auto& entry : fs::directory_iterator(source / "ICCProfile")) {
        const std::string name = entry.path().filename().string();
        if (name != "RGB" && name != "CMYK" && name != "Gray") iccFolders.push_back(name);
    }
    for (const auto& entry : fs::directory_iterator(source / "density"))
        densityFolders.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes iccFolders[0] the same folder on each run with
    // the same data.
    std::sort(iccFolders.begin(), iccFolders.end());
    std::sort(densityFolders.begin(), densityFolders.end());
}

void ConsoleFixture::TearDown() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    fs::remove_all(root, ignored);
}

std::string ConsoleFixture::reg(const std::vector<std::string>& arguments, int* exitStatus) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        // Input and errors go to /dev/null, so the pipe carries standard output alone.
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(null, 2);
        close(out[0]);
        std::vector<char*> argv = {const_cast<char*>(CHROMASET_REG)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(CHROMASET_REG, argv.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers or
        // flushing the buffers copied from the test process.
        _exit(127);
    }
    // While the parent holds a write end, read never reports the end of the output and the loop
    // below would hang.
    close(out[1]);
    std::string text;
    char buffer[4096];
    // Reading comes before waitpid: a child with more output than the pipe holds would block, and
    // waiting for it first would never end.
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (exitStatus) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return text;
}

void ConsoleFixture::setHost(const std::string& mode, const std::vector<std::string>& icc,
                             const std::vector<std::string>& density) {
    const std::string install = "HKCU\\Software\\Corvane\\Install";
    auto set = [&](const std::string& key, const std::string& name, const std::string& value) {
        // Starts at -1 so that a call that returns before running anything also fails the check.
        // The ASSERT leaves only this lambda; the values after it are still set.
        int status = -1;
        reg({"add", install + key, "/v", name, "/d", value, "/f"}, &status);
        ASSERT_EQ(status, 0) << key << " " << name;
    };
    set("", "isInstLaunchICC", mode);
    set("", "iccinstallerPath", source.string());
    set("", "PackageID", "PKG");
    set("", "SelectedLanguage", "English");
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"INSTALL_ICC_FOLDERNAME", &icc}, {"INSTALL_TRC_FOLDERNAME", &density}};
    for (const auto& [list, entries] : lists) {
        const std::string key = "\\PKG\\Install\\" + std::string(list);
        set(key, "NUM", std::to_string(entries->size()));
        // Entries are numbered from 1: {"A", "B"} gives NUM=2, 1=A, 2=B. A shorter list set later
        // lowers NUM but leaves the higher entries in place.
        for (std::size_t i = 0; i < entries->size(); ++i)
            set(key, std::to_string(i + 1), (*entries)[i]);
    }
}

std::string ConsoleFixture::resultValue() {
    const std::string out =
        reg({"query", "HKCU\\Software\\Corvane\\Install", "/v", "ICCInstallerRetValue"});
    const std::size_t at = out.find("REG_SZ    ");
    if (at == std::string::npos) return "";
    // Skips the 10 characters searched for, the type name and four spaces; the value runs to the
    // end of its line.
    const std::string value = out.substr(at + 10);
    return value.substr(0, value.find('\n'));
}

void ConsoleFixture::addIccFolder(const std::string& name, int count, std::size_t bytes) {
    const fs::path folder = source / "ICCProfile" / name;
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        // Counting from 1000 keeps the names at four digits for up to 9000 files: 1500 files run
        // from profile1000 to profile2499.
        std::ofstream file(folder / ("profile" + std::to_string(1000 + i) + ".icc"),
                           std::ios::binary);
        file << std::string(bytes, static_cast<char>('a' + i % 26));
    }
}

ConsoleRun ConsoleFixture::install(const std::string& where, const ConsoleOptions& options) {
    return runConsole(CHROMASET_PROGRAM, {where}, environment, options);
}

int ConsoleFixture::countFiles(const fs::path& folder) {
    int count = 0;
    std::error_code error;
    // With the error code, a missing folder gives the end iterator and so a count of 0 instead of
    // an exception.
    for (auto it = fs::recursive_directory_iterator(folder, error);
         it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file()) ++count;
    return count;
}

}  // namespace chromaset::test
