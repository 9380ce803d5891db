// SPDX-License-Identifier: MIT
// The administrator's side of real runs: the default log and its bound, --dry-run and
// --report FILE, against generated sample data and sandbox hives.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Every entry under `folder`, hidden ones too, with the content of each file: two equal
// snapshots mean nothing was made, changed or removed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // A sorted map, so comparing two snapshots does not depend on the order in which the folder is
    // walked. Anything that is not a regular file is entered as "<folder>" without being read, so
    // an empty folder that appears or disappears still changes the snapshot.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The path relative to `folder` keeps files of the same name in different subfolders
        // apart.
        const std::string name = fs::relative(entry.path(), folder).string();
        entries[name] = entry.is_regular_file() ? readWhole(entry.path()) : "<folder>";
    }
    return entries;
}

size_t count(const std::string& text, const std::string& part) {
    size_t found = 0;
    // The search resumes one character after each hit, so overlapping hits count: "aa" is found
    // twice in "aaa". Patterns that cannot overlap themselves give the plain number of
    // occurrences.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

// Gives each test its own sandbox folder with a generated source and target and a prepared
// registry. The `environment` map is handed to each process started here, so the program and the
// registry tool work on the same hives; a test that changes the map changes it for the processes
// it starts afterwards.
class AdminRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = makeSandboxFolder("chromaset-admin");
        // A failed ASSERT leaves SetUp at once and the test body is then skipped, so nothing below
        // runs with an empty root and relative paths.
        ASSERT_FALSE(root.empty());
        source = root / "source";
        target = root / "target";
        environment = unattendedEnvironment(root);
        // One call makes both folders and also writes host.sh, the script that fills the registry
        // further down. The seed is fixed, so the tests do not work on different data from run to
        // run.
        ProcessResult generated =
            runProcess(CHROMASET_SAMPLE_DATA,
                       {"--source", source.string(), "--target", target.string(), "--size-mb", "2",
                        "--seed", "3", "--registry-script", (root / "host.sh").string()},
                       environment);
        ASSERT_EQ(generated.exitStatus, 0) << generated.standardError;
        // The quoted name is the variable the child processes see; the bare one is a build-time
        // macro with the registry tool's path. It has to be in the map before host.sh runs, since
        // the map is what the script gets as its environment.
        environment["CHROMASET_REG"] = CHROMASET_REG;
        ProcessResult host = runProcess("/bin/sh", {(root / "host.sh").string()}, environment);
        ASSERT_EQ(host.exitStatus, 0) << host.standardError;
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure instead of throwing, so a leftover file
        // cannot turn a finished test into a failed one.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    ProcessResult run(std::vector<std::string> arguments) {
        // The working folder is the sandbox root. Tests in which the current folder matters call
        // runProcess themselves with another one.
        return runProcess(CHROMASET_PROGRAM, arguments, environment, root.string());
    }
    std::string resultValue() {
        // The exit status is not checked, because a value that does not exist is an expected
        // answer and gives "". From "REG_SZ    1\r\n" the six characters of the type are skipped,
        // then the blanks, and the text is cut at the line end, which leaves "1".
        ProcessResult r =
            runProcess(CHROMASET_REG,
                       {"query", "HKCU\\Software\\Corvane\\Install", "/v", "ICCInstallerRetValue"},
                       environment);
        const size_t at = r.standardOutput.find("REG_SZ");
        if (at == std::string::npos) return "";
        std::string value = r.standardOutput.substr(at + 6);
        value.erase(0, value.find_first_not_of(' '));
        return value.substr(0, value.find_first_of("\r\n"));
    }
    // The user's hive as its export shows it: every key and value, whatever the file layout
    // (the registry tool leaves its writes in the hive's log, which a later open moves into the
    // file without changing what the hive holds).
    std::string hiveText() {
        // The export goes into the root and not into the target, so it never shows up in a
        // snapshot of the target. With /y a second call overwrites the first export; the text is
        // returned as a string, so earlier results stay comparable.
        const fs::path file = root / "hive.reg";
        ProcessResult exported = runProcess(
            CHROMASET_REG, {"export", "HKCU", file.string(), "/y", "/regedit4"}, environment);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a string does not allow.
        EXPECT_EQ(exported.exitStatus, 0) << exported.standardError;
        return readWhole(file);
    }
    fs::path defaultLog() const { return root / "state" / "chromaset" / "chromaset.log"; }

    fs::path root, source, target;
    std::map<std::string, std::string> environment;
};

TEST_F(AdminRunTest, DryRunPrintsThePlanAndChangesNothing) {
    // Both baselines must be taken before the dry run. The report is written beside the target, so
    // it does not count as a change to it.
    const auto before = snapshot(target);
    const std::string hive = hiveText();
    const fs::path report = root / "dry.json";
    ProcessResult dry = run({"--dry-run", "--report", report.string(), target.string()});
    EXPECT_EQ(dry.exitStatus, 0) << dry.standardError;
    EXPECT_EQ(snapshot(target), before);
    EXPECT_EQ(hiveText(), hive);
    EXPECT_EQ(resultValue(), "");  // the host's earlier value (none) stays
    // Every listed folder and PPD file, the colour spaces, the bytes and the free space.
    const std::string& out = dry.standardOutput;
    // rfind with position 0 can match only at the very start, so this checks that the output
    // begins with the line.
    EXPECT_EQ(out.rfind("Dry run: nothing was changed.\n", 0), 0u) << out;
    EXPECT_NE(out.find("install  " + (target / "ICCProFile" / "RGB").string()), std::string::npos)
        << out;
    // The slash after the folder name restricts the count to entries below Density; a line for the
    // folder itself would not count.
    EXPECT_GE(count(out, "install  " + (target / "Density").string() + "/"), 2u) << out;
    EXPECT_GE(count(out, "install  " + (target / "PPD").string() + "/"), 1u) << out;
    EXPECT_NE(out.find("Needed: "), std::string::npos);
    EXPECT_NE(out.find("; free: "), std::string::npos);
    EXPECT_NE(out.find("The run would succeed (result 1)."), std::string::npos);
    const std::string json = readWhole(report);
    EXPECT_NE(json.find("\"dryRun\": true"), std::string::npos) << json;
    EXPECT_NE(json.find("\"outcome\": \"1\""), std::string::npos);
    EXPECT_NE(json.find("\"exitStatus\": 0"), std::string::npos);
    EXPECT_NE(json.find("\"name\": \"destPath\""), std::string::npos) << json;

    // What the dry run said it would install is what the real run installs.
    const fs::path real = root / "real.json";
    // The real run has to come after the dry run: once it has installed, a dry run would meet
    // folders that are already there.
    ProcessResult install = run({"--report", real.string(), target.string()});
    ASSERT_EQ(install.exitStatus, 0) << install.standardError;
    // Compares how many folder entries the two reports hold, not which folders they name.
    EXPECT_EQ(count(readWhole(real), "\"kind\": \"folder\""), count(json, "\"kind\": \"folder\""));
}

TEST_F(AdminRunTest, DryRunFailsWhereTheRunWouldAndStillChangesNothing) {
    // A file carries the name of the first listed ICC folder: the real run would fail on it.
    ProcessResult list = runProcess(CHROMASET_REG,
                                    {"query",
                                     "HKCU\\Software\\Corvane\\Install\\PHOTO-2026\\Install\\"
                                     "INSTALL_ICC_FOLDERNAME",
                                     "/v", "1"},
                                    environment);
    // The same cutting as in resultValue, but here a missing value is fatal: without a folder name
    // there is nothing to put in the way.
    const size_t at = list.standardOutput.find("REG_SZ");
    ASSERT_NE(at, std::string::npos) << list.standardOutput;
    std::string first = list.standardOutput.substr(at + 6);
    first.erase(0, first.find_first_not_of(' '));
    first = first.substr(0, first.find_first_of("\r\n"));
    // The obstacle is planted before the snapshot, so it belongs to the baseline. The temporary
    // stream closes at the end of its statement, which means the file is complete when the
    // snapshot reads it.
    fs::create_directories(target / "ICCProFile");
    std::ofstream(target / "ICCProFile" / first) << "not a folder";
    const auto before = snapshot(target);
    const fs::path report = root / "dry.json";
    // The options come in the opposite order to the test above, so neither order is taken for
    // granted.
    ProcessResult dry = run({"--report", report.string(), "--dry-run", target.string()});
    EXPECT_EQ(dry.exitStatus, 2);
    EXPECT_NE(dry.standardError.find("something that is not a folder"), std::string::npos)
        << dry.standardError;
    EXPECT_NE(dry.standardOutput.find("The run would fail (result 2)"), std::string::npos);
    EXPECT_EQ(snapshot(target), before);
    // The predicted result 2 appears in the output and the report but is not stored in the
    // registry.
    EXPECT_EQ(resultValue(), "");
    const std::string json = readWhole(report);
    EXPECT_NE(json.find("\"outcome\": \"2\""), std::string::npos) << json;
    EXPECT_NE(json.find("something that is not a folder"), std::string::npos) << json;
}

TEST_F(AdminRunTest, DryRunOnADamagedUserHiveFailsAsTheRunWouldAndLeavesTheFileAlone) {
    // 8192 bytes of "x" replace the whole hive and carry no SQLite header, so the file cannot be
    // read as a database.
    std::ofstream(root / "hkcu.sqlite", std::ios::trunc) << std::string(8192, 'x');
    const std::string damaged = readWhole(root / "hkcu.sqlite");
    ProcessResult dry = run({"--dry-run", target.string()});
    EXPECT_EQ(dry.exitStatus, 2);
    EXPECT_NE(dry.standardError.find("damaged"), std::string::npos) << dry.standardError;
    // The raw bytes are compared here, since hiveText needs a hive the registry tool can still
    // open.
    EXPECT_EQ(readWhole(root / "hkcu.sqlite"), damaged);
}

TEST_F(AdminRunTest, ReportsTellAFirstRunFromARerunThatOnlyReplacesThePpdFiles) {
    // Both runs use the same target with no reset between them; the second is a rerun because of
    // what the first one left behind.
    const fs::path first = root / "first.json", second = root / "second.json";
    ASSERT_EQ(run({"--report", first.string(), target.string()}).exitStatus, 0);
    ASSERT_EQ(run({"--report", second.string(), target.string()}).exitStatus, 0);
    const std::string one = readWhole(first), two = readWhole(second);
    EXPECT_NE(one.find("\"outcome\": \"1\""), std::string::npos) << one;
    EXPECT_NE(one.find("\"message\": null"), std::string::npos);
    EXPECT_GE(count(one, "\"kind\": \"folder\""), 3u) << one;
    EXPECT_NE(two.find("\"installed\": []"), std::string::npos) << two;
    EXPECT_GE(count(two, "\"reason\": \"installed already\""), 3u) << two;
    // The number of PPD files is taken from the rerun's own report, by the paths containing
    // "/PPD/". The "file" entries must match it exactly, so a file from elsewhere in the rerun's
    // report would break the equality.
    const size_t ppdFiles = count(two, "/PPD/");
    EXPECT_GE(ppdFiles, 1u);
    EXPECT_EQ(count(two, "\"kind\": \"file\""), ppdFiles) << two;
    // The log tells the same story: the rerun's PPD files are replacements.
    const std::string log = readWhole(defaultLog());
    // The log holds both runs. The last " run: " marks where the second begins, so the counts
    // below leave out the copies of the first.
    const size_t rerun = log.rfind(" run: ");
    ASSERT_NE(rerun, std::string::npos) << log;
    EXPECT_EQ(count(log.substr(rerun), " replace: "), ppdFiles) << log.substr(rerun);
    EXPECT_EQ(count(log.substr(rerun), " copy: "), 0u) << log.substr(rerun);
}

TEST_F(AdminRunTest, FailedRunsWriteTheirReportWithTheMessage) {
    // One case fails on the destination, the other already on the command line; both must still
    // leave a report.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{(root / "missing").string()},
         "The selected folder does not exist. (" + (root / "missing").string() + "/)"},
        {{"--bogus"}, "unknown option"},
    };
    for (const auto& c : cases) {
        // Both cases write to the same file. A report left over from the first would also show
        // outcome 2, but not the second case's message, so the message check is what proves that
        // the file was written anew.
        const fs::path report = root / "failed.json";
        std::vector<std::string> arguments = {"--report", report.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ProcessResult failed = run(arguments);
        EXPECT_EQ(failed.exitStatus, 2) << c.message;
        const std::string json = readWhole(report);
        EXPECT_NE(json.find("\"outcome\": \"2\""), std::string::npos) << json;
        EXPECT_NE(json.find("\"exitStatus\": 2"), std::string::npos) << json;
        EXPECT_NE(json.find(c.message), std::string::npos) << json;
    }
    // No report can be expected without a file name, so only the exit status and the terminal are
    // checked.
    ProcessResult noFile = run({"--report"});
    EXPECT_EQ(noFile.exitStatus, 2);
    EXPECT_NE(noFile.standardError.find("--report needs the name of the file"), std::string::npos);
}

TEST_F(AdminRunTest, AReportThatCannotBeWrittenCostsOneWarningAndNotTheRun) {
    // Three kinds of unusable report path follow: a parent folder that does not exist, a path that
    // is itself a folder, and a FIFO without a reader, on which an ordinary blocking open for
    // writing would wait forever.
    const fs::path fifo = root / "report.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(root / "a-folder");
    for (const fs::path& report :
         {root / "no" / "such" / "folder" / "r.json", root / "a-folder", fifo}) {
        // The target is shared by the three rounds, so the later ones are reruns; they must end
        // with 0 as well.
        ProcessResult installed = run({"--report", report.string(), target.string()});
        EXPECT_EQ(installed.exitStatus, 0) << report;
        EXPECT_EQ(count(installed.standardError, "the report " + report.string()), 1u)
            << installed.standardError;
    }
}

TEST_F(AdminRunTest, AMissingSourceWithNoRegistrySetUpSaysWhereItLookedAndWhy) {
    std::error_code ignored;
    // Removing the user's hive takes away the values SetUp registered, so the program has to fall
    // back on the current folder and its parent.
    fs::remove(root / "hkcu.sqlite", ignored);
    // The working folder lies directly below the root, which makes the root the parent that the
    // message must name first.
    const fs::path cwd = root / "somewhere";
    fs::create_directories(cwd);
    ProcessResult failed =
        runProcess(CHROMASET_PROGRAM, {target.string()}, environment, cwd.string());
    EXPECT_EQ(failed.exitStatus, 2);
    // The message itself names the first place looked in (the parent of the current
    // folder); the terminal and the log add why there and where else.
    const std::string expected =
        "Chromaset: " + root.string() +
        "/Install/ICC/Hueport.exe is missing (the registry value isInstLaunchICC of "
        "HKCU\\Software\\Corvane\\Install is unset, so the parent of the current folder was "
        "tried (iccinstallerPath is unset too); the current folder " +
        cwd.string() + "/ was tried too)\n";
    // The whole error output is compared, so an additional warning would fail the test too.
    EXPECT_EQ(failed.standardError, expected);
    const std::string log = readWhole(defaultLog());
    // substr(11) drops "Chromaset: ", which is 11 characters long. The closing line break stays
    // in, so the log line must end where the message ends.
    EXPECT_NE(log.find(" message: " + expected.substr(11)), std::string::npos) << log;
    EXPECT_NE(log.find("; source " + root.string() + "/ (not a source); destination " +
                       target.string() + "/"),
              std::string::npos)
        << log;
}

TEST_F(AdminRunTest, TheDefaultLogBeginsEachRunWithItsLineAndKeepsTheLastRuns) {
    ASSERT_EQ(run({target.string()}).exitStatus, 0);
    const std::string log = readWhole(defaultLog());
    EXPECT_NE(log.find(" run: chromaset "), std::string::npos) << log;
    // The run line is the first line, after its time stamp.
    EXPECT_EQ(log.substr(0, log.find('\n')).find(" run: "), 23u) << log;
    EXPECT_NE(log.find("installer mode, unattended; command line \"" + target.string() +
                       "\"; source " + source.string() + "/; destination " + target.string() + "/"),
              std::string::npos)
        << log;

    // Beyond its bound the log moves to .1 as a run starts; the run's lines start a new one.
    std::ofstream(defaultLog(), std::ios::app) << std::string(1100 * 1024, 'x') << "\n";
    // Read after 1100 * 1024 = 1126400 bytes of padding were appended, so the comparison with .1
    // shows that the old log was moved whole and not shortened.
    const std::string full = readWhole(defaultLog());
    ASSERT_EQ(run({target.string()}).exitStatus, 0);
    EXPECT_EQ(readWhole(defaultLog().string() + ".1"), full);
    const std::string fresh = readWhole(defaultLog());
    EXPECT_EQ(fresh.substr(0, fresh.find('\n')).find(" run: "), 23u) << fresh;

    // An empty CHROMASET_LOG turns logging off (through env: the runner takes empty as unset).
    const std::string unchanged = readWhole(defaultLog());
    ProcessResult quiet =
        runProcess("/usr/bin/env", {"CHROMASET_LOG=", CHROMASET_PROGRAM, target.string()},
                   environment, root.string());
    ASSERT_EQ(quiet.exitStatus, 0) << quiet.standardError;
    // Equality means that not even the run line was added, although the run itself succeeded.
    EXPECT_EQ(readWhole(defaultLog()), unchanged);
}

TEST_F(AdminRunTest, InteractiveDryRunRegistersThePackageOnlyInItsOwnView) {
    // Started from the source's Install folder, with the package's UserPath naming the target:
    // the configuration names a package that is not registered yet.
    ProcessResult cleared =
        runProcess(CHROMASET_REG, {"delete", "HKCU\\Software\\Corvane\\Install\\PHOTO-2026", "/f"},
                   environment);
    ASSERT_EQ(cleared.exitStatus, 0) << cleared.standardError;
    // The two values work together: PackageID names HOST, and the UserPath of HOST leads to the
    // target, which is not given on the command line.
    for (const std::vector<std::string>& add : std::vector<std::vector<std::string>>{
             {"HKCU\\Software\\Corvane\\Install", "PackageID", "HOST"},
             {"HKCU\\Software\\Corvane\\Install\\HOST", "UserPath", target.string()}}) {
        ProcessResult added = runProcess(
            CHROMASET_REG, {"add", add[0], "/v", add[1], "/d", add[2], "/f"}, environment);
        ASSERT_EQ(added.exitStatus, 0) << added.standardError;
    }
    // Taken after the deletion and the two additions, so these preparations are part of the
    // baseline and only the program's own writes could make a difference.
    const std::string hive = hiveText();
    const fs::path report = root / "dry.json";
    // No folder argument is passed, which makes the run interactive, and the working folder is the
    // source's Install folder, so run() with its fixed root folder cannot be used.
    ProcessResult dry = runProcess(CHROMASET_PROGRAM, {"--dry-run", "--report", report.string()},
                                   environment, (source / "Install").string());
    EXPECT_EQ(dry.exitStatus, 0) << dry.standardError << dry.standardOutput;
    EXPECT_EQ(hiveText(), hive);
    // The lists it would register, as the registration writes them.
    EXPECT_NE(dry.standardOutput.find("PHOTO-2026\\Install\\INSTALL_ICC_FOLDERNAME NUM = "),
              std::string::npos)
        << dry.standardOutput;
    // The destination in the report ends with a slash although UserPath was stored without one.
    const std::string json = readWhole(report);
    EXPECT_NE(json.find("\"mode\": \"interactive\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"destination\": \"" + target.string() + "/\""), std::string::npos)
        << json;
}

}  // namespace
}  // namespace chromaset::test
