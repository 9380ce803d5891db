// SPDX-License-Identifier: MIT
#include "core/startup/startup_sequence.h"

#include <gtest/gtest.h>

#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "support/core_fixture.h"

namespace chromaset::test {
namespace {

// Runs the start-up sequence as a whole and checks which source, target and PPD folder it settles
// on and what result it leaves. A test first lays out the files, the registry values and the
// command line, then calls runStartupToEnd, and afterwards reads the run state, the messages, the
// copied files and the stored result. InstallerModeTest prepares a run that has its source,
// package and target in place, and its tests change or remove a part of that. The command line's
// conversion to an absolute path is checked by itself, without a run.
class StartupSequenceTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        useMemoryFiles();
    }
    // Gives an empty text when nothing was shown, so a comparison fails in the normal way; back()
    // on an empty vector would be undefined.
    std::string lastMessage() { return ui.messages.empty() ? "" : ui.messages.back().text; }
};

struct SourceCase {
    const char* name;
    const char* launchMode;      // nullptr: value missing
    const char* sourcePath;      // relative to the sandbox; nullptr: value missing
    const char* sourceAt;        // where the source really is
    const char* expectedSource;  // the source root found, relative, with a trailing slash
};

class SourceChoiceTest : public StartupSequenceTest,
                         public ::testing::WithParamInterface<SourceCase> {};

// Modes 1 and 2 try the stored path and then the current folder, so "nowhere" ends up at cwd/. The
// other modes, "01" among them, find the source in the parent of the current folder.
TEST_P(SourceChoiceTest, FindsTheInstallationSource) {
    const SourceCase& c = GetParam();
    makeSource(c.sourceAt);
    // A null pointer leaves the value out of the registry altogether, which is a different case
    // from storing an empty text.
    if (c.launchMode) setInstallValue("isInstLaunchICC", c.launchMode);
    if (c.sourcePath) setInstallValue("iccinstallerPath", path(c.sourcePath));
    // No target folder is made and the end of the run is not looked at; the checks are on the
    // source fields alone.
    runState->given.commandLineText = path("target");
    runStartupToEnd();
    EXPECT_EQ(runState->source.root, path(c.expectedSource)) << c.name;
    EXPECT_EQ(runState->source.iccDir, path(c.expectedSource) + "ICCProfile/");
}

// The current folder is <sandbox>/cwd, so its parent is the sandbox itself.
INSTANTIATE_TEST_SUITE_P(
    LaunchModes, SourceChoiceTest,
    ::testing::Values(
        SourceCase{"missing mode: parent of the current folder", nullptr, "src", "", ""},
        SourceCase{"mode 1 trimmed uses the path", " 1 ", "src", "src", "src/"},
        SourceCase{"mode 2 uses the path", "2", "src", "src", "src/"},
        SourceCase{"01 is neither 1 nor 2", "01", "src", "", ""},
        SourceCase{"mode 0: parent of the current folder", "0", "src", "", ""},
        SourceCase{"mode 2 without a path: the current folder itself", "2", nullptr, "cwd", "cwd/"},
        SourceCase{"source missing at the path: the current folder", "2", "nowhere", "cwd",
                   "cwd/"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(StartupSequenceTest, MissingProgramFileNamesTheFirstCandidate) {
    setInstallValue("isInstLaunchICC", "2");
    setInstallValue("iccinstallerPath", path("nowhere"));
    runState->given.commandLineText = path("target");
    EXPECT_TRUE(runStartupToEnd());
    // The current folder has no program file either, but the message names the stored path, which
    // is tried first.
    EXPECT_EQ(lastMessage(), path("nowhere/") + "Install/ICC/Hueport.exe is missing");
    EXPECT_EQ(ui.messages.back().title, "Chromaset");
    EXPECT_EQ(result(), "2");
}

TEST_F(StartupSequenceTest, MissingIccFolderEndsWithFailure) {
    // The program file alone is enough for src to be taken as the source, so the run gets past
    // that check and stops at the later one for the folder.
    writeFile("src/Install/ICC/Hueport.exe");
    setInstallValue("isInstLaunchICC", "1");
    setInstallValue("iccinstallerPath", path("src"));
    runState->given.commandLineText = path("target");
    EXPECT_TRUE(runStartupToEnd());
    EXPECT_EQ(lastMessage(), path("src/") + "Install/ICC folder do not exist.");
    EXPECT_EQ(result(), "2");
}

TEST_F(StartupSequenceTest, ResultIsWrittenBeforeTheFailureMessageShows) {
    setInstallValue("isInstLaunchICC", "2");
    std::string resultWhileShown;
    // Reads the stored result at the moment the message is shown; a look after the run could not
    // tell which of the two came first. The lambda holds a reference to a local, so the run has to
    // finish within this test.
    ui.onMessage = [&](const RecordingUi::Message&) { resultWhileShown = result(); };
    runState->given.commandLineText = path("target");
    runStartupToEnd();
    EXPECT_EQ(resultWhileShown, "2");
}

class InstallerModeTest : public StartupSequenceTest {
  protected:
    void SetUp() override {
        StartupSequenceTest::SetUp();
        makeSource("src");
        setInstallValue("isInstLaunchICC", "2");
        setInstallValue("iccinstallerPath", path("src"));
        setInstallValue("PackageID", "PKG");
        setInstallValue("SelectedLanguage", "German");
        // The run sets this field again from PackageID, as the test with an empty PackageID shows.
        // Both hold the same id here, so that lists written before the run belong to the package
        // it installs.
        runState->package.id = "PKG";
        runState->given.commandLineText = path("target");
        // The run does not create a missing target but fails, so the folder has to be there for
        // the tests that expect an installation.
        makeFolder("target");
    }
};

TEST_F(InstallerModeTest, ResultSaysFailedUntilTheRunEndsSuccessfully) {
    writeFile("src/ICCProfile/A/a.icc", "a");
    setList("INSTALL_ICC_FOLDERNAME", {"A"});
    std::vector<std::string> whileCopying;
    ui.onPendingEvents = [&](int) { whileCopying.push_back(result()); };
    EXPECT_TRUE(runStartupToEnd());
    // A single file is copied, so the hook adds a single entry. It reads "2" because "1" is stored
    // after the copying is done, and a run broken off in between is therefore not taken for a
    // success.
    EXPECT_EQ(whileCopying, std::vector<std::string>{"2"});
    EXPECT_EQ(result(), "1");
}

TEST_F(InstallerModeTest, MissingTargetFolderFailsWithTheMissingFolderTextAndCreatesNothing) {
    removeEntry("target");
    setList("INSTALL_ICC_FOLDERNAME", {"A"});
    writeFile("src/ICCProfile/A/a.icc", "a");
    EXPECT_TRUE(runStartupToEnd());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(lastMessage(), "line 11");  // the start-up file's missing-folder text
    EXPECT_EQ(result(), "2");
    EXPECT_FALSE(exists("target"));
    // A value that is not there reads as "-1": the destination is recorded only after the target
    // has been found.
    EXPECT_EQ(readRegValue("Software\\Corvane\\Install\\PKG", *currentUser, "destPath"), "-1");
}

TEST_F(InstallerModeTest, MissingTargetFolderWithoutTextsNamesTheFolder) {
    removeEntry("target");
    removeEntry("src/Install/ICC/ICCData/English ICC Startup.txt");
    EXPECT_TRUE(runStartupToEnd());
    // With the text file gone the message is built from the folder itself, which has gained a
    // trailing slash since the command line was given as "target".
    EXPECT_EQ(lastMessage(), path("target/") + " does not exist.");
    EXPECT_FALSE(exists("target"));
}

TEST_F(InstallerModeTest, RecordsTheDestinationAndFallsBackToTheEnglishPpdFolder) {
    writeRegValue("Software\\Corvane\\Install\\PKG\\Install", *currentUser, "INSTALL_PPD_FOLDER",
                  "Lumen");
    runStartupToEnd();
    EXPECT_EQ(readRegValue("Software\\Corvane\\Install\\PKG", *currentUser, "destPath"),
              path("target/"));
    // The selected language is German, but this test writes no German Lumen folder, so the path is
    // built with English instead.
    EXPECT_EQ(runState->source.ppdDir, path("src/install/PPDFolder/English/Lumen/"));
}

TEST_F(InstallerModeTest, UsesTheLanguagePpdFolderWhenItExists) {
    writeRegValue("Software\\Corvane\\Install\\PKG\\Install", *currentUser, "INSTALL_PPD_FOLDER",
                  " Lumen ");
    writeFile("src/Install/PPDFolder/German/Lumen/a.ppd");
    runStartupToEnd();
    // The blanks round the name are trimmed. The path is built with "install" although the file
    // was written under "Install", so the check for the German folder has to find it in spite of
    // the letter case.
    EXPECT_EQ(runState->source.ppdDir, path("src/install/PPDFolder/German/Lumen/"));
}

TEST_F(InstallerModeTest, PpdFolderLeadingOutOfTheSourceNamesNothing) {
    writeRegValue("Software\\Corvane\\Install\\PKG\\Install", *currentUser, "INSTALL_PPD_FOLDER",
                  "../../outside");
    writeFile("outside/secret.ppd");
    setList("INSTALL_ICC_FOLDERNAME", {"ALL"});
    runStartupToEnd();
    // A name that leads out of the source leaves the PPD folder unset, and with it nothing to copy
    // from.
    EXPECT_EQ(runState->source.ppdDir, "");
    EXPECT_FALSE(exists("target/PPD/secret.ppd"));
}

TEST_F(InstallerModeTest, PpdFolderLeadingOutCountsAndCopiesNoPpdFile) {
    writeRegValue("Software\\Corvane\\Install\\PKG\\Install", *currentUser, "INSTALL_PPD_FOLDER",
                  "/");
    writeFile("src/ICCProfile/A/a.icc", "a");
    setList("INSTALL_ICC_FOLDERNAME", {"A"});
    EXPECT_TRUE(runStartupToEnd());
    EXPECT_EQ(readFile("target/ICCProFile/A/a.icc"), "a");
    EXPECT_FALSE(exists("target/PPD"));
    // PPD files are left out of the total as well as out of the copying: a.icc is the only file
    // counted, so the first step already shows 100%. The refused folder name does not make the run
    // fail.
    EXPECT_EQ(ui.percents, std::vector<std::string>{"100%"});
    EXPECT_EQ(result(), "1");
}

TEST_F(InstallerModeTest, NoListAllHidesTheWindowInstallsAndKeepsResultOne) {
    setInstallValue("isInstLaunchICC", "1");  // no list copy, only the colour spaces
    // No list is written, so neither holds ALL and the run installs without the main window. The
    // test writes no profile of its own; srgb.icc comes with the source laid out in the set-up.
    EXPECT_TRUE(runStartupToEnd());
    EXPECT_FALSE(ui.mainVisible);
    EXPECT_TRUE(exists("target/ICCProFile/RGB/srgb.icc"));
    EXPECT_EQ(result(), "1");
    EXPECT_TRUE(ui.messages.empty()) << lastMessage();
}

TEST_F(InstallerModeTest, ListsThatDisagreeCopyThePpdFolderAndFail) {
    writeRegValue("Software\\Corvane\\Install\\PKG\\Install", *currentUser, "INSTALL_PPD_FOLDER",
                  "Lumen");
    writeFile("src/Install/PPDFolder/English/Lumen/a.ppd", "ppd");
    // ALL is in the ICC list but not in the TRC list, a state the run treats as a faulty
    // configuration. It copies the PPD folder before it reports that, and stops before the colour
    // spaces, hence no RGB folder in the target.
    setList("INSTALL_ICC_FOLDERNAME", {"x", "all"});
    setList("INSTALL_TRC_FOLDERNAME", {"y"});
    EXPECT_TRUE(runStartupToEnd());
    EXPECT_EQ(lastMessage(), "Config File setting error");
    EXPECT_EQ(readFile("target/PPD/a.ppd"), "ppd");
    EXPECT_FALSE(exists("target/ICCProFile/RGB"));
    EXPECT_EQ(result(), "2");
}

TEST_F(InstallerModeTest, ListsThatDisagreeWithoutPpdFolderStillFail) {
    // The reverse of the case above: ALL is in the TRC list while the ICC list is absent, and that
    // counts as a disagreement too.
    setList("INSTALL_TRC_FOLDERNAME", {"ALL"});
    EXPECT_TRUE(runStartupToEnd());
    EXPECT_EQ(lastMessage(), "Config File setting error");
    EXPECT_FALSE(exists("target/PPD"));
    EXPECT_EQ(result(), "2");
}

TEST_F(InstallerModeTest, MissingPackageIdUsesTheMinusOneKey) {
    // An empty id is treated like a missing one, and the "-1" that stands for a missing value then
    // becomes part of the key's path.
    setInstallValue("PackageID", "");
    runStartupToEnd();
    EXPECT_EQ(runState->package.id, "-1");
    EXPECT_EQ(readRegValue("Software\\Corvane\\Install\\-1", *currentUser, "destPath"),
              path("target/"));
}

TEST(CommandLineTest, RelativeFolderIsTakenFromTheCurrentFolder) {
    EXPECT_EQ(absoluteCommandLine("app", "/home/u"), "/home/u/app");
    EXPECT_EQ(absoluteCommandLine("/opt/app", "/home/u"), "/opt/app");
    // A text in quotes is passed on with its quotes and gets no folder put in front of it.
    EXPECT_EQ(absoluteCommandLine("\"/opt/app\"", "/home/u"), "\"/opt/app\"");
    // An empty text stays empty; joined to the current folder it would turn a missing target into
    // a real one.
    EXPECT_EQ(absoluteCommandLine("", "/home/u"), "");
}

}  // namespace
}  // namespace chromaset::test
