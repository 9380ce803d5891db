// SPDX-License-Identifier: MIT
// End-to-end runs of the real program against generated sample data and sandbox hives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "process_runner.h"
#include "support/run_sandbox.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

// The plain (non-hidden) files directly in a folder, name -> content.
std::map<std::string, std::string> plainFiles(const fs::path& folder) {
    // A map keeps names in order, so two folders compare equal exactly when they hold the same
    // plain file names with the same contents. A folder that does not exist makes the iterator
    // throw, which fails the calling test.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Subfolders and dot files are left out, so a comparison of two folders says nothing about
        // either. hiddenBelow looks for the hidden entries.
        if (entry.is_regular_file() && name[0] != '.') files[name] = readWhole(entry.path());
    }
    return files;
}

// Shared ground for the end-to-end tests. GoogleTest builds a new fixture for each test, so each
// has its own sandbox folder, sample data and registry values. A test first sets the registry
// values and the environment, then calls install, then reads resultValue and the target folder.
class InstallerRunTest : public ::testing::Test {
  protected:
    // A fatal assertion here keeps the test body from running, so the bodies may rely on a
    // generated source and target.
    void SetUp() override {
        root = makeSandboxFolder("chromaset-e2e");
        ASSERT_FALSE(root.empty());
        source = root / "source";
        target = root / "target";
        environment = unattendedEnvironment(root);
        ProcessResult generated = runProcess(CHROMASET_SAMPLE_DATA,
                                             {"--source", source.string(), "--target",
                                              target.string(), "--size-mb", "3", "--seed", "7"},
                                             environment);
        ASSERT_EQ(generated.exitStatus, 0) << generated.standardError;
        // The three colour spaces are left out because the runs install them without their being
        // listed. What stays in iccFolders are the folders that only a list or a selection brings
        // in.
        for (const auto& entry : fs::directory_iterator(source / "ICCProfile")) {
            const std::string name = entry.path().filename().string();
            if (name != "RGB" && name != "CMYK" && name != "Gray") iccFolders.push_back(name);
        }
        for (const auto& entry : fs::directory_iterator(source / "density")) {
            densityFolders.push_back(entry.path().filename().string());
        }
        // The order of a directory iterator is unspecified. Sorting makes an index such as
        // iccFolders[0] mean the same folder on every file system.
        std::sort(iccFolders.begin(), iccFolders.end());
        std::sort(densityFolders.begin(), densityFolders.end());
        // The tests index the first two entries without checking again.
        ASSERT_GE(iccFolders.size(), 2u);
        ASSERT_GE(densityFolders.size(), 2u);
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a leftover that cannot be removed
        // does not fail the test.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The environment is passed as it stands at the time of the call, the same map that install
    // uses, so the tool and the program work on the same sandbox hives.
    ProcessResult reg(const std::vector<std::string>& arguments) {
        return runProcess(CHROMASET_REG, arguments, environment);
    }
    // The key is a suffix of the Install key: "" means that key itself, "\\PKG\\Install" a key
    // below it. "/f" overwrites an existing value without asking, so a test may set the same value
    // twice.
    void setValue(const std::string& key, const std::string& name, const std::string& value) {
        ProcessResult r =
            reg({"add", "HKCU\\Software\\Corvane\\Install" + key, "/v", name, "/d", value, "/f"});
        // A fatal assertion in a helper returns from the helper only; the test is marked failed
        // but its body goes on.
        ASSERT_EQ(r.exitStatus, 0) << r.standardError << r.standardOutput;
    }
    // Writes a list as numbered values from "1" up, with their count in "NUM": {"A", "B"} gives
    // NUM=2, 1=A, 2=B, and an empty list just NUM=0. Values above the new count from an earlier,
    // longer list are not deleted.
    void setList(const std::string& list, const std::vector<std::string>& entries) {
        const std::string key = "\\PKG\\Install\\" + list;
        setValue(key, "NUM", std::to_string(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            setValue(key, std::to_string(i + 1), entries[i]);
        }
    }
    // Sets the values of the Install key that the runs start from. "PKG" must match the key that
    // setList and the destPath query spell out. A test that wants another value sets it after this
    // call, since this call would overwrite it.
    void setHost(const std::string& launchMode) {
        setValue("", "isInstLaunchICC", launchMode);
        setValue("", "iccinstallerPath", source.string());
        setValue("", "PackageID", "PKG");
        setValue("", "SelectedLanguage", "English");
    }
    // Reads the outcome back through the registry tool. A missing value gives "", which equals
    // neither "1" nor "2", so a comparison with either fails.
    std::string resultValue() {
        ProcessResult r =
            reg({"query", "HKCU\\Software\\Corvane\\Install", "/v", "ICCInstallerRetValue"});
        const size_t at = r.standardOutput.find("REG_SZ");
        if (at == std::string::npos) return "";
        // The 6 is the length of "REG_SZ". From "REG_SZ    1" and a line end this leaves "    1",
        // then "1" once the leading spaces are erased and the text is cut at the first line break.
        std::string value = r.standardOutput.substr(at + 6);
        value.erase(0, value.find_first_not_of(' '));
        return value.substr(0, value.find_first_of("\r\n"));
    }
    // The current folder is the sandbox root. Relative target folders and the "current folder"
    // part of the missing-source message depend on that.
    ProcessResult install(const std::vector<std::string>& arguments) {
        return runProcess(CHROMASET_PROGRAM, arguments, environment, root.string());
    }

    // The root holds everything a test creates, and TearDown removes it whole. Source and target
    // are folders directly below it.
    fs::path root, source, target;
    // Handed to each process the fixture starts. A test changes it before the run to pick the
    // front end, the log or the selection.
    std::map<std::string, std::string> environment;
    // Folder names in sorted order, not paths. The colour spaces are not among the ICC names.
    std::vector<std::string> iccFolders, densityFolders;
};

class FrontEndTest : public InstallerRunTest, public ::testing::WithParamInterface<bool> {
  protected:
    // The parameter says unattended; otherwise the Qt windows on the offscreen platform.
    void useFrontEnd() {
        // The fixture's environment is already the unattended one, so there is nothing to change.
        if (GetParam()) return;
        environment["CHROMASET_UNATTENDED"] = "";
        environment["QT_QPA_PLATFORM"] = "offscreen";
    }
};

// The same expectations hold for both front ends. Launch mode "2" with named lists copies each
// listed folder, plus the three colour spaces that no list names.
TEST_P(FrontEndTest, TypicalRunInstallsWhatTheListsName) {
    useFrontEnd();
    setHost("2");
    setList("INSTALL_ICC_FOLDERNAME", {iccFolders[0], iccFolders[1]});
    setList("INSTALL_TRC_FOLDERNAME", {densityFolders[0]});
    ProcessResult run = install({target.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(resultValue(), "1");
    for (int i = 0; i < 2; ++i) {
        // The folder is spelt "ICCProfile" in the source and "ICCProFile" in the target, as
        // "density" becomes "Density". On a case-sensitive file system both spellings must be kept
        // exactly.
        EXPECT_EQ(plainFiles(target / "ICCProFile" / iccFolders[i]),
                  plainFiles(source / "ICCProfile" / iccFolders[i]))
            << iccFolders[i];
    }
    EXPECT_FALSE(fs::exists(target / "ICCProFile" / iccFolders.back()));
    EXPECT_EQ(plainFiles(target / "Density" / densityFolders[0]),
              plainFiles(source / "density" / densityFolders[0]));
    for (const char* space : {"RGB", "CMYK", "Gray"}) {
        EXPECT_EQ(plainFiles(target / "ICCProFile" / space),
                  plainFiles(source / "ICCProfile" / space))
            << space;
    }
}

// The same kind of list as in the run above, but with launch mode "1": the listed folder stays out
// and the colour spaces still go in.
TEST_P(FrontEndTest, ListsWithoutAllAndModeOneInstallOnlyTheColourSpaces) {
    useFrontEnd();
    setHost("1");
    setList("INSTALL_ICC_FOLDERNAME", {iccFolders[0]});
    ProcessResult run = install({target.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(resultValue(), "1");
    EXPECT_TRUE(fs::exists(target / "ICCProFile" / "RGB"));
    EXPECT_FALSE(fs::exists(target / "ICCProFile" / iccFolders[0]));
    ProcessResult destination =
        reg({"query", "HKCU\\Software\\Corvane\\Install\\PKG", "/v", "destPath"});
    // The target was passed without a slash at its end; the recorded destination has one.
    EXPECT_NE(destination.standardOutput.find(target.string() + "/"), std::string::npos);
}

// A listed folder the source lacks, and an entry missing below "NUM", make no folder: one
// warning line names each, on standard error and in the log; the run completes as before.
TEST_P(FrontEndTest, ListedFoldersTheSourceLacksMakeNoFolderAndAWarningEach) {
    useFrontEnd();
    environment["CHROMASET_LOG"] = (root / "run.log").string();
    setHost("2");
    setList("INSTALL_ICC_FOLDERNAME", {iccFolders[0], "Not In The Source"});
    setList("INSTALL_TRC_FOLDERNAME", {densityFolders[0]});
    // Raises the count to 2 while only value "1" exists, so entry 2 is missing. It must come after
    // setList, which writes NUM=1.
    setValue("\\PKG\\Install\\INSTALL_TRC_FOLDERNAME", "NUM", "2");
    ProcessResult run = install({target.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(resultValue(), "1");
    EXPECT_TRUE(fs::is_directory(target / "ICCProFile" / iccFolders[0]));
    EXPECT_TRUE(fs::is_directory(target / "Density" / densityFolders[0]));
    EXPECT_FALSE(fs::exists(target / "ICCProFile" / "Not In The Source"));
    // A missing entry reads as "-1", and that text must not end up as a folder name.
    EXPECT_FALSE(fs::exists(target / "Density" / "-1"));
    // The text stops at the opening bracket because the path of the sandbox source follows it,
    // which differs from run to run.
    const std::string icc =
        "ICC list entry 2 \"Not In The Source\" names no folder of the "
        "installation source (";
    const std::string trc = "TRC list entry 2 \"-1\" (a missing entry reads so) names no folder";
    const std::string log = readWhole(root / "run.log");
    for (const std::string& text : {icc, trc}) {
        // The same text has two beginnings: "Chromaset: warning: " on standard error, and in the
        // log the time stamp followed by " warning: ".
        EXPECT_NE(run.standardError.find("Chromaset: warning: " + text), std::string::npos)
            << run.standardError;
        EXPECT_NE(log.find(" warning: " + text), std::string::npos) << log;
    }
}

// Runs each FrontEndTest twice. The lambda gives the two runs readable name endings in place of 0
// and 1.
INSTANTIATE_TEST_SUITE_P(BothFrontEnds, FrontEndTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "unattended" : "window"; });

TEST_F(InstallerRunTest, MissingSourceFailsWithTheMessageOnStandardError) {
    setHost("2");
    // Must follow setHost, which has just written the real source folder to this value.
    setValue("", "iccinstallerPath", (root / "nowhere").string());
    ProcessResult run = install({target.string()});
    EXPECT_EQ(run.exitStatus, 2);
    // The terminal adds where the source was looked for and why there.
    EXPECT_EQ(run.standardError, "Chromaset: " + (root / "nowhere").string() +
                                     "/Install/ICC/Hueport.exe is missing (iccinstallerPath of "
                                     "HKCU\\Software\\Corvane\\Install names that folder; the "
                                     "current folder " +
                                     root.string() + "/ was tried too)\n");
    EXPECT_EQ(resultValue(), "2");
}

// Unattended mode is off as in useFrontEnd, but QT_QPA_PLATFORM is not set to "offscreen", so no
// window can be shown.
TEST_F(InstallerRunTest, WithoutDisplayOrUnattendedItSaysSoAndFails) {
    environment["CHROMASET_UNATTENDED"] = "";
    setHost("2");
    ProcessResult run = install({target.string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.standardError.find("no display"), std::string::npos);
    // One line break in all means one line of message, with no further output from a toolkit
    // around it.
    EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
    EXPECT_EQ(resultValue(), "2");
}

TEST_F(InstallerRunTest, DisplayThatCannotBeOpenedFailsInOneLine) {
    environment["CHROMASET_UNATTENDED"] = "";
    environment["DISPLAY"] = ":59997";  // far above the numbers X servers are started on
    // A launch mode and a source that work in other tests, so the display is the one thing that
    // can fail here.
    setHost("1");
    ProcessResult run = install({target.string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.standardError.find("no window can be shown"), std::string::npos)
        << run.standardError;
    EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
    EXPECT_EQ(resultValue(), "2");
}

// No value is set beforehand, because setting one would itself create the user hive whose absence
// is checked at the end.
TEST_F(InstallerRunTest, HelpAndVersionTouchNoRegistry) {
    for (const char* option : {"--help", "-h", "--version"}) {
        ProcessResult run = install({option});
        EXPECT_EQ(run.exitStatus, 0) << option;
        EXPECT_FALSE(run.standardOutput.empty()) << option;
    }
    EXPECT_FALSE(fs::exists(root / "hkcu.sqlite"));
}

TEST_F(InstallerRunTest, RelativeTargetFolderIsTakenFromTheCurrentFolder) {
    setHost("1");
    // Resolves to the fixture's target only because install runs in the sandbox root.
    ProcessResult run = install({"target"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE(fs::exists(target / "ICCProFile" / "RGB"));
}

// The whole log, line for line: the timestamps masked as "T" (after checking their form) and
// the sandbox's folder as "ROOT".
TEST_F(InstallerRunTest, LogRecordsWritesCopiesAndTheOutcome) {
    // The log lies beside source and target, not inside them, so it does not change what is
    // installed.
    environment["CHROMASET_LOG"] = (root / "run.log").string();
    setHost("1");
    ProcessResult run = install({target.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string log = readWhole(root / "run.log");
    // "2026-12-20 13:49:46.438 " : digits wherever the form has a 9.
    const std::string form = "9999-99-99 99:99:99.999 ";
    std::string masked;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // Longer than the form, not just as long: there must be text after the stamp, and the
        // index in the loop below then stays inside the line.
        bool stamped = line.size() > form.size();
        // Stops at the first character that does not fit, since the condition tests the flag
        // before each step.
        for (std::size_t i = 0; stamped && i < form.size(); ++i)
            stamped = form[i] == '9' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                     : line[i] == form[i];
        EXPECT_TRUE(stamped) << line;
        // Only a checked stamp is cut. A line without one stays whole, so it shows up in the
        // comparison at the end too.
        if (stamped) line = "T " + line.substr(form.size());
        // A line can hold the folder several times, as a copy line does with its source and its
        // destination. The loop ends because "ROOT" does not contain the sandbox path.
        for (std::size_t at; (at = line.find(root.string())) != std::string::npos;)
            line.replace(at, root.string().size(), "ROOT");
        masked += line + "\n";
    }
    const std::string icc = "ROOT/source/ICCProfile/", out = "ROOT/target/ICCProFile/";
    // Every key is spelt one way, with its root. "2" is written once at start, as soon as the
    // registry is open (before a window system could fail to start); the start-up sequence
    // does not write it again.
    const std::string writeResult =
        "T registry: write \"HKCU\\Software\\Corvane\\Install\" value \"ICCInstallerRetValue\" = ";
    // The command line shows the target as it was passed, while source and destination end in a
    // slash.
    std::string expected =
        "T run: chromaset " CHROMASET_VERSION
        ", installer mode, unattended; command line \"ROOT/target\"; source ROOT/source/; "
        "destination ROOT/target/\n" +
        writeResult + "\"2\" (REG_SZ)\n" +
        "T registry: write \"HKCU\\Software\\Corvane\\Install\\PKG\" value \"destPath\" = "
        "\"ROOT/target/\" (REG_SZ)\n"
        "T folder: ROOT/target/ICCProFile\n";
    // The colour spaces come in the order RGB, CMYK, Gray, and the files within each in byte
    // order, which puts "sRGB" after the capital letters. The names are those of the sample data,
    // so a change to its colour space files must be made here too.
    for (const char* file :
         {"RGB/Print RGB 1.8.icc", "RGB/Studio RGB.icc", "RGB/Wide Gamut RGB.icc",
          "RGB/sRGB Display.icc", "CMYK/Coated Offset CMYK.icc", "CMYK/Uncoated Offset CMYK.icc",
          "Gray/Gray Gamma 1.8.icc", "Gray/Gray Gamma 2.2.icc"})
        expected += "T copy: " + icc + file + " -> " + out + file + "\n";
    // All eight copies come before the three folder lines, and result "1" is written only after
    // those.
    expected += "T folder: " + out + "RGB\nT folder: " + out + "CMYK\nT folder: " + out + "Gray\n" +
                writeResult +
                "\"1\" (REG_SZ)\n"
                "T outcome: installation complete, result 1\nT outcome: result value 1\n";
    // One comparison of the whole text, so a line that is added, lost or moved fails as surely as
    // a changed one.
    EXPECT_EQ(masked, expected);
}

// Three log paths that cannot take a line, tried one after another in one sandbox. Each run must
// still install and end with result "1".
TEST_F(InstallerRunTest, LogThatCannotBeWrittenCostsOneWarningAndNotTheRun) {
    const fs::path fifo = root / "log.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    fs::create_directories(root / "log-folder");
    // The two path errors carry the system's own wording. The FIFO has a text of its own, because
    // the system's error for opening one without a reader does not mention a reader.
    const struct {
        fs::path log;
        const char* reason;
    } cases[] = {{fifo, "a FIFO with no reader"},
                 {root / "log-folder", "Is a directory"},
                 {root / "missing" / "run.log", "No such file or directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log.string());
        environment["CHROMASET_LOG"] = c.log.string();
        setHost("1");
        // Called directly instead of through install to pass the limit of 30. Opening a FIFO for
        // writing normally blocks until a reader comes, so a mistake there shows as a timeout and
        // not as a test that hangs.
        ProcessResult run = runProcess(CHROMASET_PROGRAM, {target.string()}, environment, "", 30);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(resultValue(), "1");
        // Equality also proves that the warning appears once, although a run has many lines to
        // log.
        EXPECT_EQ(run.standardError, "Chromaset: the log " + c.log.string() +
                                         " cannot be written (" + c.reason +
                                         "); the run goes on without it.\n");
    }
}

TEST_F(InstallerRunTest, LogOnAFifoWithAReaderGetsTheLines) {
    const fs::path fifo = root / "log.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // The reader holds the FIFO open before the run starts, then reads it all.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    environment["CHROMASET_LOG"] = fifo.string();
    setHost("1");
    // Nobody reads during the run, so the whole log has to fit the pipe, 64 KiB by default on
    // Linux. Launch mode "1" copies only the colour spaces and keeps it short.
    ProcessResult run = runProcess(CHROMASET_PROGRAM, {target.string()}, environment, "", 30);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    std::string lines;
    char buffer[4096];
    // The program has ended, so once the buffered text is used up there is no writer left and read
    // returns 0, which ends the loop.
    for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;)
        lines.append(buffer, static_cast<std::size_t>(got));
    close(reader);
    EXPECT_NE(lines.find("outcome: result value 1\n"), std::string::npos) << lines;
}

TEST_F(InstallerRunTest, ProgramLinksNoToolkitAndAnUnattendedRunLoadsNone) {
    // The listing covers indirect dependencies too, so a Qt library pulled in by another library
    // would also be found.
    ProcessResult linked = runProcess("/usr/bin/ldd", {CHROMASET_PROGRAM}, {});
    ASSERT_EQ(linked.exitStatus, 0) << linked.standardError;
    EXPECT_EQ(linked.standardOutput.find("libQt"), std::string::npos) << linked.standardOutput;
    // An unattended run never looks for the window module.
    setHost("1");
    // Names a file that does not exist. A run that tried to load it would fail, as the next test
    // shows for the window front end, so success proves that it was not tried.
    environment["CHROMASET_QT_MODULE"] = (root / "no-module.so").string();
    ProcessResult run = install({target.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(resultValue(), "1");
}

TEST_F(InstallerRunTest, MissingOrBrokenWindowModuleFailsInOneLine) {
    environment["CHROMASET_UNATTENDED"] = "";
    environment["QT_QPA_PLATFORM"] = "offscreen";
    setHost("1");
    const fs::path notALibrary = root / "libchromaset_qt.so";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the first run.
    std::ofstream(notALibrary) << "not a library";
    // Three ways to fail: no file at all, a file that is no library, and a real executable that is
    // not the window module.
    for (const fs::path& module : {root / "missing.so", notALibrary, fs::path(CHROMASET_REG)}) {
        // Puts a success back before each round. Otherwise the "2" read afterwards could be left
        // from the round before.
        setValue("", "ICCInstallerRetValue", "1");
        environment["CHROMASET_QT_MODULE"] = module.string();
        ProcessResult run = install({target.string()});
        EXPECT_EQ(run.exitStatus, 2) << module;
        // A search from the back limited to position 0 finds the text only at the very start, so
        // this is a test for a prefix.
        EXPECT_EQ(run.standardError.rfind("Chromaset: the window front end cannot be loaded (", 0),
                  0u)
            << run.standardError;
        EXPECT_NE(run.standardError.find(module.string()), std::string::npos);
        EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
        EXPECT_EQ(resultValue(), "2") << module;
        EXPECT_FALSE(fs::exists(target / "ICCProFile")) << module;
    }
}

// Hidden entries (staging folders, temporary files) anywhere below the target.
std::vector<std::string> hiddenBelow(const fs::path& folder) {
    std::vector<std::string> hidden;
    std::error_code ignored;
    // With the error code, a folder that does not exist gives an empty result and not an
    // exception. An error during the walk ends it with what was found so far.
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->path().filename().string().front() == '.') hidden.push_back(it->path().string());
    }
    return hidden;
}

TEST_F(InstallerRunTest, UnknownOptionPrintsTheUsageAndFailsWithoutInstalling) {
    setHost("1");
    // A dash alone counts as an unknown option too, not as a folder name.
    for (const char* option : {"--frob", "-x", "-"}) {
        setValue("", "ICCInstallerRetValue", "1");
        ProcessResult run = install({option});
        EXPECT_EQ(run.exitStatus, 2) << option;
        EXPECT_NE(run.standardError.find("unknown option"), std::string::npos) << option;
        EXPECT_NE(run.standardError.find("Usage: chromaset"), std::string::npos) << option;
        EXPECT_TRUE(run.standardOutput.empty()) << option;
        // Unlike "--help" and "--version", a wrong option does write to the registry: the stale
        // "1" is replaced.
        EXPECT_EQ(resultValue(), "2") << option;
        // The option was not taken for a relative folder either, which would lie in the root.
        EXPECT_FALSE(fs::exists(root / option)) << option;
    }
}

// A known option followed by more text is not called unknown: the message names the option
// and what came after it.
TEST_F(InstallerRunTest, KnownOptionWithMoreTextSaysWhatIsWrong) {
    setHost("1");
    // Each message is compared as the beginning of the output, since the usage follows it. Several
    // extra arguments are shown joined by a space, as "a b". The last case has extra text as well,
    // but an unknown option is still reported as unknown.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--help", "extra"}, "Chromaset: --help takes nothing after it; \"extra\" was given"},
        {{"-h", "a", "b"}, "Chromaset: -h takes nothing after it; \"a b\" was given"},
        {{"--version", "2"}, "Chromaset: --version takes nothing after it; \"2\" was given"},
        {{"--frob", "x"}, "Chromaset: unknown option --frob\n"},
    };
    for (const auto& c : cases) {
        ProcessResult run = install(c.arguments);
        EXPECT_EQ(run.exitStatus, 2) << c.message;
        EXPECT_EQ(run.standardError.rfind(c.message, 0), 0u) << run.standardError;
        EXPECT_NE(run.standardError.find("Usage: chromaset"), std::string::npos) << c.message;
        EXPECT_TRUE(run.standardOutput.empty()) << c.message;
    }
}

TEST_F(InstallerRunTest, FolderNamedLikeAnOptionIsReachedThroughDotSlash) {
    setHost("1");
    // After this the fixture's target path names nothing, so the checks below spell out the new
    // folder.
    fs::rename(target, root / "-app");
    // The argument starts with a dot, not a dash, and so is read as a folder.
    ProcessResult run = install({"./-app"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE(fs::exists(root / "-app" / "ICCProFile" / "RGB"));
    EXPECT_EQ(resultValue(), "1");
}

TEST_F(InstallerRunTest, MissingTargetFolderFailsWithTheMissingFolderTextAndCreatesNothing) {
    setHost("1");
    const fs::path missing = root / "no" / "such" / "folder";
    ProcessResult run = install({missing.string()});
    EXPECT_EQ(run.exitStatus, 2);
    // The text as the start-up texts give it; the terminal adds which folder.
    EXPECT_EQ(run.standardError,
              "Chromaset: The selected folder does not exist. (" + missing.string() + "/)\n");
    EXPECT_EQ(resultValue(), "2");
    // Checking the topmost missing folder covers the two below it.
    EXPECT_FALSE(fs::exists(root / "no"));
}

// A user hive the program cannot write (here a damaged one): nothing is installed, the
// reason is a write failure, and the exit status says failed.
TEST_F(InstallerRunTest, UnwritableUserHiveInstallsNothingAndSaysWhy) {
    setHost("2");
    setList("INSTALL_ICC_FOLDERNAME", {iccFolders[0]});
    // Overwrites the hive only after the values are set, because the registry tool works on the
    // same file. For the same reason the result value is not read back at the end, and the exit
    // status has to tell the outcome.
    std::ofstream(root / "hkcu.sqlite", std::ios::binary | std::ios::trunc)
        << std::string(8192, '\x5a');
    ProcessResult run = install({target.string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.standardError.find("hkcu.sqlite cannot be written"), std::string::npos)
        << run.standardError;
    // The damage could be met first while reading; the reason given must still be the failed
    // write.
    EXPECT_EQ(run.standardError.find("cannot be read"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("ICCInstallerRetValue cannot be written"), std::string::npos)
        << run.standardError;
    EXPECT_NE(run.standardError.find("Nothing was installed"), std::string::npos);
    EXPECT_FALSE(fs::exists(target / "ICCProFile"));
}

// A destination where the PPD folder cannot be made: the run fails with the reason, not with
// the missing folder that the PPD copy then meets. Permission bits do not hold against root, so
// as root the destination is a read-only file system.
TEST_F(InstallerRunTest, DestinationThatCannotBeWrittenFailsWithTheReasonForThePpdFolder) {
    // The PPD folder is only needed if there are files to put in it, so the sample data must have
    // some for this test to mean anything.
    ASSERT_FALSE(plainFiles(source / "Install/PPDFolder/English/Studio Printers").empty());
    setHost("2");
    setValue("\\PKG\\Install", "INSTALL_PPD_FOLDER", "Studio Printers");
    // Both lists are empty, with NUM=0, so no listed folder can fail before the PPD folder does.
    setList("INSTALL_ICC_FOLDERNAME", {});
    setList("INSTALL_TRC_FOLDERNAME", {});
    const fs::path readOnly = root / "read-only";
    fs::create_directories(readOnly);
    std::string reason;
    if (geteuid() == 0) {
        // An empty file system mounted read-only refuses writes even to root. Mounting can itself
        // be refused, in a container for example, and then the test is skipped.
        if (mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=16m") != 0) {
            GTEST_SKIP() << "as root only a read-only mount stops writes, and mounting is not "
                            "permitted here: "
                         << std::strerror(errno);
        }
        reason = "Read-only file system";
    } else {
        // Read and execute let the program enter and list the folder; only creating something in
        // it is refused.
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
        reason = "Permission denied";
    }
    ProcessResult run = install({readOnly.string()});
    // Undone before the checks, so that TearDown can delete the folder whatever they find.
    // MNT_DETACH takes the mount away even if something still uses it.
    if (geteuid() == 0) {
        umount2(readOnly.c_str(), MNT_DETACH);
    } else {
        fs::permissions(readOnly, fs::perms::owner_all);
    }
    EXPECT_EQ(run.exitStatus, 2) << run.standardError;
    EXPECT_EQ(resultValue(), "2");
    EXPECT_NE(run.standardError.find((readOnly / "PPD").string()), std::string::npos)
        << run.standardError;
    EXPECT_NE(run.standardError.find(reason), std::string::npos) << run.standardError;
    // This is the later error of the PPD copy, which would hide the real reason.
    EXPECT_EQ(run.standardError.find("No such file or directory"), std::string::npos)
        << run.standardError;
}

// A run whose log is a pipe the test reads: at the first line that holds `trigger`, the
// process gets `signalNumber`. `logText` receives the whole log.
ProcessResult signalledAt(const fs::path& root, std::map<std::string, std::string> environment,
                          const std::vector<std::string>& arguments, int signalNumber,
                          const char* trigger, std::string* logText = nullptr) {
    // Fixed name, so it can be called once per sandbox: a second mkfifo on the same path would
    // fail.
    const fs::path log = root / "run.log";
    // Expectations, not fatal assertions, here and below: the latter can only be used in functions
    // that return void.
    EXPECT_EQ(mkfifo(log.c_str(), 0600), 0);
    environment["CHROMASET_LOG"] = log.string();
    RunningProcess running = startProcess(CHROMASET_PROGRAM, arguments, environment, root);
    // Blocks until the program opens the FIFO for writing, so the process has to be started first.
    // The other way round the test would wait for a writer that it never gets to start.
    std::FILE* lines = std::fopen(log.c_str(), "r");
    EXPECT_NE(lines, nullptr);
    bool sent = false;
    char line[8192];
    // Reads on after the signal until the program has closed its end. Stopping earlier could leave
    // it blocked on a full pipe or hit by a broken one while it cleans up.
    while (lines && std::fgets(line, sizeof line, lines)) {
        if (logText) *logText += line;
        // The flag makes it one signal, even when later lines hold the trigger again.
        if (!sent && std::strstr(line, trigger)) {
            kill(running.pid, signalNumber);
            sent = true;
        }
    }
    if (lines) std::fclose(lines);
    // If the trigger never came, the run ended undisturbed and the results the caller checks would
    // mean little.
    EXPECT_TRUE(sent) << "the log never showed " << trigger;
    return finishProcess(running);
}

// Once a file has been copied.
ProcessResult signalledDuringCopy(const fs::path& root,
                                  std::map<std::string, std::string> environment,
                                  const std::vector<std::string>& arguments, int signalNumber) {
    // Matches a line such as "<time> copy: <from> -> <to>". The leading space is the one after the
    // time stamp.
    return signalledAt(root, std::move(environment), arguments, signalNumber, " copy: ");
}

// The pair holds whether the run is unattended, then the signal to send.
class SignalledRunTest : public InstallerRunTest,
                         public ::testing::WithParamInterface<std::pair<bool, int>> {};

TEST_P(SignalledRunTest, EndsAsCancelledWithoutStagingLeft) {
    const auto [unattended, signalNumber] = GetParam();
    if (!unattended) {
        environment["CHROMASET_UNATTENDED"] = "";
        environment["QT_QPA_PLATFORM"] = "offscreen";
    }
    setHost("2");
    // All folders of both lists, so that much is still to be copied when the signal arrives after
    // the first file.
    setList("INSTALL_ICC_FOLDERNAME", iccFolders);
    setList("INSTALL_TRC_FOLDERNAME", densityFolders);
    setValue("", "ICCInstallerRetValue", "1");  // a stale success of an earlier run
    ProcessResult run = signalledDuringCopy(root, environment, {target.string()}, signalNumber);
    // SIGKILL cannot be caught, so the program has no chance to clean up and leftovers in the
    // target are not checked.
    if (signalNumber == SIGKILL) {
        EXPECT_EQ(run.killedBy, SIGKILL);
    } else {
        EXPECT_EQ(run.exitStatus, 2) << run.standardError;
        EXPECT_EQ(hiddenBelow(target), std::vector<std::string>{});
    }
    // Holds after SIGKILL too, because the program writes "2" when it starts and "1" only when it
    // has finished.
    EXPECT_EQ(resultValue(), "2");
    EXPECT_FALSE(fs::exists(target / "ICCProFile" / "RGB"));  // it ended during the lists' copy
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledRunTest,
                         ::testing::Values(std::pair{false, SIGTERM}, std::pair{false, SIGINT},
                                           std::pair{false, SIGHUP}, std::pair{true, SIGTERM},
                                           std::pair{true, SIGHUP}, std::pair{true, SIGKILL}),
                         [](const auto& info) {
                             // Gives names such as "window_signal15" for SIGTERM on Linux.
                             // GoogleTest wants them unique and made of letters, digits and
                             // underscores.
                             return std::string(info.param.first ? "unattended" : "window") +
                                    "_signal" + std::to_string(info.param.second);
                         });

// A signal at the first moment the log shows: as soon as the result value says "2", before
// the front end (a window module, or the terminal's) is up. The run ends as a cancel, with
// "2" and exit 2, and the log says which signal ended it; it is never killed by the signal's
// default action, nor left reading an earlier run's "1".
class EarlySignalTest : public InstallerRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EarlySignalTest, EndsAsACancel) {
    if (!GetParam()) {
        environment["CHROMASET_UNATTENDED"] = "";
        environment["QT_QPA_PLATFORM"] = "offscreen";
    }
    setHost("2");
    setList("INSTALL_ICC_FOLDERNAME", iccFolders);
    setList("INSTALL_TRC_FOLDERNAME", densityFolders);
    setValue("", "ICCInstallerRetValue", "1");  // a stale success of an earlier run
    std::string log;
    // The trigger is the part of the registry log line that shows the result value being written,
    // quotes included.
    ProcessResult run = signalledAt(root, environment, {target.string()}, SIGTERM,
                                    "\"ICCInstallerRetValue\" = \"2\"", &log);
    // Zero means that the process ended by itself and was not ended by a signal.
    EXPECT_EQ(run.killedBy, 0);
    EXPECT_EQ(run.exitStatus, 2) << run.standardError;
    EXPECT_EQ(resultValue(), "2");
    EXPECT_NE(log.find("outcome: cancelled by SIGTERM"), std::string::npos) << log;
    // The log must keep a signal apart from a cancel by the user.
    EXPECT_EQ(log.find("by the user"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, EarlySignalTest, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "unattended" : "window");
                         });

// Tree mode: both lists "ALL". An unattended run presses Next with the sets CHROMASET_SELECT
// names (or the initial selection without it).
class TreeModeRunTest : public InstallerRunTest {
  protected:
    // One selectable set: the model it belongs to, its own name, and the ICC folder, density
    // folder and PPD file it installs.
    struct Set {
        std::string model, set, icc, density, ppd;
    };
    void SetUp() override {
        // Comes first, because the model files read below are in the target it generates.
        InstallerRunTest::SetUp();
        // The records of the generated model files, in file-name order.
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(target / "OutputDrivers")) {
            files.push_back(entry.path());
        }
        // Sorted so that the sets come in the order of the tree, which the launch mode test relies
        // on.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::istringstream lines(readWhole(file));
            // The model is declared inside the loop over the files, so it is never carried over
            // from one file to the next.
            std::string line, model;
            while (std::getline(lines, line)) {
                std::vector<std::string> fields;
                std::istringstream parts(line);
                for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
                // A model line applies to the set lines after it. After "model", tab, "M", a line
                // with the fields set, S, I, D, x, P becomes {M, S, I, D, P}; field 4 is not used.
                if (fields.size() >= 2 && fields[0] == "model") model = fields[1];
                // Splitting yields no empty last field, so a line that ends in a tab after its
                // fifth field counts five and is skipped.
                if (fields.size() >= 6 && fields[0] == "set") {
                    sets.push_back({model, fields[1], fields[2], fields[3], fields[5]});
                }
            }
        }
        ASSERT_GE(sets.size(), 3u);
    }
    // The lists hold the single entry "ALL", which is what brings up the tree. The PPD folder name
    // selects the source folder of the sets' PPD files.
    void treeHost(const std::string& launchMode) {
        setHost(launchMode);
        setValue("\\PKG\\Install", "INSTALL_PPD_FOLDER", "Studio Printers");
        setList("INSTALL_ICC_FOLDERNAME", {"ALL"});
        setList("INSTALL_TRC_FOLDERNAME", {"ALL"});
    }
    // Reads like resultValue but gives "-1" for a missing value, the same text the program uses
    // for a missing entry.
    std::string listValue(const std::string& list, const std::string& name) {
        ProcessResult r =
            reg({"query", "HKCU\\Software\\Corvane\\Install\\PKG\\Install\\" + list, "/v", name});
        const size_t at = r.standardOutput.find("REG_SZ");
        if (at == std::string::npos) return "-1";
        std::string value = r.standardOutput.substr(at + 6);
        value.erase(0, value.find_first_not_of(' '));
        return value.substr(0, value.find_first_of("\r\n"));
    }
    // Installed model folders (not the colour spaces) below the target.
    std::vector<std::string> installedIcc() {
        std::vector<std::string> names;
        if (!fs::exists(target / "ICCProFile")) return names;
        for (const auto& entry : fs::directory_iterator(target / "ICCProFile")) {
            const std::string name = entry.path().filename().string();
            if (name != "RGB" && name != "CMYK" && name != "Gray") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // In tree order: by model file name, then by line within the file.
    std::vector<Set> sets;
};

TEST_F(TreeModeRunTest, UnattendedCopiesTheSetsTheSelectionNamesAndSaysWhatMatchesNothing) {
    treeHost("2");
    const Set& first = sets[0];
    const Set& last = sets.back();
    // One set per line, model and set name split by a tab. The text mixes "\r\n" and "\n" on
    // purpose, as both must end a line. Only the first line names a real set; the second has an
    // unknown model, the third a known model with an unknown set.
    environment["CHROMASET_SELECT"] =
        last.model + "\t" + last.set + "\r\nNobody\tNothing\n" + first.model + "\tNo Such Set\n";
    ProcessResult run = install({target.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(resultValue(), "1");
    EXPECT_NE(
        run.standardError.find(
            "Chromaset: CHROMASET_SELECT: no set \"Nothing\" of model \"Nobody\" in the tree\n"),
        std::string::npos)
        << run.standardError;
    EXPECT_NE(
        run.standardError.find("Chromaset: CHROMASET_SELECT: no set \"No Such Set\" of model \"" +
                               first.model + "\" in the tree\n"),
        std::string::npos)
        << run.standardError;
    EXPECT_EQ(installedIcc(), std::vector<std::string>{last.icc});
    EXPECT_EQ(plainFiles(target / "ICCProFile" / last.icc),
              plainFiles(source / "ICCProfile" / last.icc));
    EXPECT_EQ(plainFiles(target / "Density" / last.density),
              plainFiles(source / "density" / last.density));
    // Compares the whole folder, so a PPD file of a set that was not selected would show as an
    // extra entry.
    EXPECT_EQ(plainFiles(target / "PPD"),
              (std::map<std::string, std::string>{
                  {last.ppd,
                   readWhole(source / "Install/PPDFolder/English/Studio Printers" / last.ppd)}}));
    EXPECT_TRUE(fs::exists(target / "ICCProFile" / "RGB"));
    EXPECT_EQ(hiddenBelow(target), std::vector<std::string>{});
    // A copy records nothing in the lists.
    EXPECT_EQ(listValue("INSTALL_ICC_FOLDERNAME", "NUM"), "1");
    EXPECT_EQ(listValue("INSTALL_ICC_FOLDERNAME", "1"), "ALL");
}

TEST_F(TreeModeRunTest, AModelsStarTakesEverySetAnEmptySelectionNone) {
    treeHost("2");
    // A star in place of the set name stands for all sets of that model.
    environment["CHROMASET_SELECT"] = sets[0].model + "\t*";
    ProcessResult run = install({target.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    std::vector<std::string> expected;
    // The installed names come from a folder listing, where each appears once, so this comparison
    // needs the model's sets to use different ICC folders.
    for (const Set& set : sets) {
        if (set.model == sets[0].model) expected.push_back(set.icc);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(installedIcc(), expected);
    EXPECT_EQ(run.standardError.find("CHROMASET_SELECT"), std::string::npos) << run.standardError;

    // Without a selection, Next is pressed with the initial one: the installed sets are
    // selected, so their PPD files go in again.
    fs::remove_all(target / "PPD");
    environment.erase("CHROMASET_SELECT");
    run = install({target.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(installedIcc(), expected);
    EXPECT_TRUE(fs::exists(target / "PPD" / sets[0].ppd));

    // An empty selection takes them out: nothing is copied.
    fs::remove_all(target / "PPD");
    // The variable is set but empty, unlike the run before, where it was absent. It is passed
    // through env so that the program surely gets it in that form.
    const std::vector<std::string> arguments = {"CHROMASET_SELECT=", CHROMASET_PROGRAM,
                                                target.string()};
    run = runProcess("/usr/bin/env", arguments, environment, root.string());
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    // The ICC folders of the first run are still there: leaving a set out of the selection does
    // not uninstall it.
    EXPECT_EQ(installedIcc(), expected);
    EXPECT_FALSE(fs::exists(target / "PPD"));
    EXPECT_EQ(run.standardError, "");  // a run that shows nothing and copies nothing is silent
}

TEST_F(TreeModeRunTest, LaunchModesZeroAndOneRecordTheSelectionInTheListsAndCopyNoModel) {
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        // Sets both lists back to "ALL" with NUM=1. In the second round the old entries "2" and
        // "3" are still in the registry but lie beyond the count.
        treeHost(mode);
        // Names the second set before the first, so that the order found in the lists below proves
        // tree order and not the order of the selection.
        environment["CHROMASET_SELECT"] =
            sets[1].model + "\t" + sets[1].set + "\n" + sets[0].model + "\t" + sets[0].set;
        // Mode "0" takes the source as the parent of the current folder.
        ProcessResult run = runProcess(CHROMASET_PROGRAM, {target.string()}, environment,
                                       (source / "Install").string());
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(resultValue(), "1");
        EXPECT_EQ(installedIcc(), std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(target / "ICCProFile" / "RGB"));
        // "ALL" first, then the selected sets in tree order.
        EXPECT_EQ(listValue("INSTALL_ICC_FOLDERNAME", "NUM"), "3");
        EXPECT_EQ(listValue("INSTALL_ICC_FOLDERNAME", "1"), "ALL");
        EXPECT_EQ(listValue("INSTALL_ICC_FOLDERNAME", "2"), sets[0].icc);
        EXPECT_EQ(listValue("INSTALL_ICC_FOLDERNAME", "3"), sets[1].icc);
        EXPECT_EQ(listValue("INSTALL_TRC_FOLDERNAME", "NUM"), "3");
        EXPECT_EQ(listValue("INSTALL_TRC_FOLDERNAME", "3"), sets[1].density);
    }
}

}  // namespace
}  // namespace chromaset::test
