// SPDX-License-Identifier: MIT
// The program started without a folder, unattended, on generated sample data: the folder
// proposed is taken, the target's configuration names the package, the package is registered
// and installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process_runner.h"
#include "support/run_sandbox.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

// Runs the real program as a child process and judges it from outside: exit status, error output,
// registry values and the files in the target. SetUp generates source and target folders; a test
// then stores the registry values that steer the run, starts the program from the source's Install
// folder and reads the results back. The generator, the registry tool and the program are all
// started with the fixture's environment map, so a change to it must come before the start it is
// meant for.
const std::string kInstallKey = "HKCU\\Software\\Corvane\\Install";

// The values of the configuration file's key, in file order.
std::vector<std::string> configured(const fs::path& file, const std::string& key) {
    // A key may occur on several lines, one for each entry of a list, so all matches are
    // collected. The "=" belongs to the prefix tested, so a longer key that begins with the same
    // text doesn't match.
    std::vector<std::string> values;
    std::istringstream lines(readWhole(file));
    for (std::string line; std::getline(lines, line);) {
        // getline leaves the carriage return of a CRLF line in place; kept, it would end up in the
        // value and spoil the comparisons.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with(key + "=")) values.push_back(line.substr(key.size() + 1));
    }
    return values;
}

class InteractiveRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = makeSandboxFolder("chromaset-interactive");
        // Stops before the other paths are built: with an empty root, "source" and "target" would
        // be relative to the current folder. TearDown still runs, and removing an empty path does
        // nothing.
        ASSERT_FALSE(root.empty());
        source = root / "source";
        target = root / "target";
        environment = unattendedEnvironment(root);
        ProcessResult generated =
            runProcess(CHROMASET_SAMPLE_DATA,
                       {"--source", source.string(), "--target", target.string(), "--size-mb", "3",
                        "--seed", "11", "--named-lists"},
                       environment);
        ASSERT_EQ(generated.exitStatus, 0) << generated.standardError;
        configuration = target / "Program" / "Pigmenta.dll";
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure instead of throwing, so a leftover file
        // doesn't fail a test that passed.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void setValue(const std::string& key, const std::string& name, const std::string& value) {
        ProcessResult r =
            runProcess(CHROMASET_REG, {"add", key, "/v", name, "/d", value, "/f"}, environment);
        ASSERT_EQ(r.exitStatus, 0) << r.standardError << r.standardOutput;
    }
    std::string value(const std::string& key, const std::string& name) {
        ProcessResult r = runProcess(CHROMASET_REG, {"query", key, "/v", name}, environment);
        // The value is what follows the type: from "NUM    REG_SZ    3" the six letters are
        // skipped, then the blanks, and "3" remains up to the line end. Leading blanks of the
        // value itself are lost this way.
        const size_t at = r.standardOutput.find("REG_SZ");
        if (at == std::string::npos) return "(missing)";
        std::string text = r.standardOutput.substr(at + 6);
        text.erase(0, text.find_first_not_of(' '));
        return text.substr(0, text.find_first_of("\r\n"));
    }
    std::vector<std::string> list(const std::string& packageId, const std::string& name) {
        const std::string key = kInstallKey + "\\" + packageId + "\\Install\\" + name;
        std::vector<std::string> entries;
        // For a list without "NUM" the text is "(missing)", on which stoi throws. The test then
        // fails here and doesn't go on with an empty list.
        const int count = std::stoi(value(key, "NUM"));
        for (int i = 1; i <= count; ++i) entries.push_back(value(key, std::to_string(i)));
        return entries;
    }
    // Started from the source's Install folder without a command line.
    ProcessResult runInteractive() {
        // The last argument is the folder the program starts in, from which it has to find the
        // source.
        return runProcess(CHROMASET_PROGRAM, {}, environment, (source / "Install").string());
    }

    fs::path root, source, target, configuration;
    std::map<std::string, std::string> environment;
};

TEST_F(InteractiveRunTest, FromTheInstallFolderRegistersThePackageAndInstalls) {
    // No host at all: the package "-1" proposes the folder.
    setValue(kInstallKey + "\\-1", "UserPath", target.string());
    ProcessResult run = runInteractive();
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(value(kInstallKey, "ICCInstallerRetValue"), "1");

    // at(0) throws when the configuration lacks the key, where operator[] on an empty vector would
    // be undefined.
    const std::string id = configured(configuration, "INSTALL_PACKAGEID").at(0);
    EXPECT_EQ(id, "PHOTO-2026");
    for (const char* name :
         {"INSTALL_ICC_FOLDERNAME", "INSTALL_TRC_FOLDERNAME", "INSTALL_XML_FILENAME"}) {
        // Compares the entries in order too: entry 1 in the registry must be the first such line
        // of the configuration.
        EXPECT_EQ(list(id, name), configured(configuration, name)) << name;
    }
    EXPECT_EQ(value(kInstallKey + "\\" + id, "destPath"), target.string() + "/");
    // Installed: the XML descriptions the list names, and the colour-space folders. Without a
    // launch mode the listed profile folders are not copied.
    for (const std::string& xml : configured(configuration, "INSTALL_XML_FILENAME")) {
        EXPECT_EQ(readWhole(target / "XML Descriptions" / xml),
                  readWhole(source / "XML Descriptions" / xml));
    }
    EXPECT_TRUE(fs::is_directory(target / "ICCProFile" / "RGB"));
    const std::string firstIcc = configured(configuration, "INSTALL_ICC_FOLDERNAME").at(0);
    // The counterpart of the next test, where a launch mode is set and the same folder must exist.
    EXPECT_FALSE(fs::exists(target / "ICCProFile" / firstIcc));
}

TEST_F(InteractiveRunTest, WithTheHostsLaunchModeTheListedFoldersAreCopiedToo) {
    // Four values play the host here: the launch mode, the source folder, the current package and
    // that package's target. The target is thus proposed by "HOST" and not by "-1" as above.
    setValue(kInstallKey, "isInstLaunchICC", "2");
    setValue(kInstallKey, "iccinstallerPath", source.string());
    setValue(kInstallKey, "PackageID", "HOST");
    setValue(kInstallKey + "\\HOST", "UserPath", target.string());
    ProcessResult run = runInteractive();
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(value(kInstallKey, "ICCInstallerRetValue"), "1");
    for (const std::string& folder : configured(configuration, "INSTALL_ICC_FOLDERNAME")) {
        EXPECT_TRUE(fs::is_directory(target / "ICCProFile" / folder)) << folder;
    }
    for (const std::string& folder : configured(configuration, "INSTALL_TRC_FOLDERNAME")) {
        EXPECT_TRUE(fs::is_directory(target / "Density" / folder)) << folder;
    }
    // A new package is registered; the host's package stays the host's.
    EXPECT_EQ(value(kInstallKey, "PackageID"), "HOST");
}

TEST_F(InteractiveRunTest, RefusedFolderEndsUnattendedAsACancelWithTwo) {
    const fs::path plain = root / "plain";
    fs::create_directories(plain);
    // An empty folder, unlike the generated target, has no configuration in it. It is proposed
    // like a real one and must be refused.
    setValue(kInstallKey + "\\-1", "UserPath", plain.string());
    ProcessResult run = runInteractive();
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.standardError.find("Chromaset: " + plain.string() + "/"), std::string::npos)
        << run.standardError;
    EXPECT_EQ(value(kInstallKey, "ICCInstallerRetValue"), "2");
    // Refusal has to come before the first write: not even an empty subfolder may be left behind.
    EXPECT_TRUE(fs::is_empty(plain));
}

TEST_F(InteractiveRunTest, SignalWhileTheWindowedPickerIsOpenEndsWithTwo) {
    // Replaces the setting for unattended runs, as the picker has to stay open until the signal
    // arrives. Qt's "offscreen" platform lets it open without a display.
    environment["CHROMASET_UNATTENDED"] = "";
    environment["QT_QPA_PLATFORM"] = "offscreen";
    setValue(kInstallKey + "\\-1", "UserPath", target.string());
    const fs::path log = root / "run.log";
    environment["CHROMASET_LOG"] = log.string();
    RunningProcess running =
        startProcess(CHROMASET_PROGRAM, {}, environment, (source / "Install").string());
    // The picker waits for a person; the signal, once the log says it opens, is a confirmed
    // cancel.
    bool opened = false;
    // Up to 3000 rounds of 10 ms each, about 30 seconds. Only the sleeps are counted, so the
    // reading of the log comes on top.
    for (int waited = 0; waited < 30000 && !opened; waited += 10) {
        // Waiting for this line and not for a fixed time makes sure the signal meets an open
        // picker; sent earlier, it would test another stage of the start.
        opened = readWhole(log).find(" picker: the folder picker opens on ") != std::string::npos;
        if (!opened) usleep(10 * 1000);
    }
    // EXPECT and not ASSERT: even if the picker didn't open, the process must still be signalled
    // and waited for, or it would outlive the test.
    EXPECT_TRUE(opened) << readWhole(log);
    ::kill(running.pid, SIGINT);
    ProcessResult run = finishProcess(running, 30);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 2) << run.standardError;
    EXPECT_EQ(value(kInstallKey, "ICCInstallerRetValue"), "2");
    EXPECT_FALSE(fs::exists(target / "XML Descriptions"));
    EXPECT_NE(readWhole(log).find("outcome: cancelled by SIGINT before any copy"),
              std::string::npos)
        << readWhole(log);
}

TEST_F(InteractiveRunTest, MalformedConfigurationIsReportedWithFileAndLineAndFails) {
    {
        // Truncates the generated configuration, so these two lines are all the program finds.
        std::ofstream out(configuration, std::ios::binary | std::ios::trunc);
        out << "INSTALL_PACKAGEID=PHOTO-2026\nthis line has no equals sign\n";
    }
    setValue(kInstallKey + "\\-1", "UserPath", target.string());
    ProcessResult run = runInteractive();
    // The faulty line is the second one, hence ":2:" after the file's path.
    EXPECT_NE(run.standardError.find(configuration.string() + ":2:"), std::string::npos)
        << run.standardError;
    EXPECT_NE(run.standardError.find("names no package"), std::string::npos) << run.standardError;
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(value(kInstallKey, "ICCInstallerRetValue"), "2");
    EXPECT_FALSE(fs::exists(target / "XML Descriptions"));
}

}  // namespace
}  // namespace chromaset::test
