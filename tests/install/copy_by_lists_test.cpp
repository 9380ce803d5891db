// SPDX-License-Identifier: MIT
#include "core/install/copy_by_lists.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "copy_fixture.h"
#include "core/install/progress.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Runs the copy by lists against real folders on disk and compares what ends up in the
// destination, on the progress window and in the result value. A test lays out source files,
// writes the ICC and TRC lists to the registry, then calls runCopy, which returns true when the
// run ended early and false when it goes on. The recording ui is the second channel: its
// onPendingEvents hook gets the number of the call, and tests use it to act as the user or as
// another run in the middle of a copy. Source, destination, registry and ui belong to the fixture,
// so tests that loop over cases must reset them by hand.
class CopyByListsTest : public CopyFixture {
  protected:
    // Two ICC folders, one density folder and two PPD files: seven files.
    void typicalSource() {
        sourceFile("ICCProfile/ModelA/a1.icc", "a1");
        sourceFile("ICCProfile/ModelA/a2.icc", "a2");
        sourceFile("ICCProfile/ModelB/b1.icc", "b1");
        sourceFile("density/TrcA/t1.trc", "t1");
        sourceFile("density/TrcA/t2.trc", "t2");
        sourceFile("install/PPDFolder/English/pkg/p1.ppd", "p1");
        sourceFile("install/PPDFolder/English/pkg/p2.ppd", "p2");
        setIccList({"ModelA", "ModelB"});
        setTrcList({"TrcA"});
    }
};

TEST_F(CopyByListsTest, NothingToCopyShowsNoWindowAndCreatesNothing) {
    // Both sources of work count zero: the listed folder does not exist, and the only PPD file is
    // hidden. With a count of zero not even the empty PPD folder is made in the destination.
    setIccList({"Missing"});
    fs::create_directories(source + "install/PPDFolder/English/pkg");
    sourceFile("install/PPDFolder/English/pkg/.hidden.ppd");
    EXPECT_FALSE(runCopy());
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(contentOf(dest), FolderContent{});
}

TEST_F(CopyByListsTest, CopiesInListOrderWithTheLabelsAndPercentages) {
    typicalSource();
    EXPECT_FALSE(runCopy());
    const std::string ppd = runState->source.ppdDir;
    // A folder's label is its destination path and comes before its files. ICC and density files
    // are labelled folder/file, while PPD files carry their full source path.
    EXPECT_EQ(ui.labels,
              (std::vector<std::string>{
                  dest + "ICCProFile/ModelA", "ModelA/a1.icc", "ModelA/a2.icc",
                  dest + "ICCProFile/ModelB", "ModelB/b1.icc", dest + "Density/TrcA", "TrcA/t1.trc",
                  "TrcA/t2.trc", dest + "PPD/", ppd + "p1.ppd", ppd + "p2.ppd"}));
    // Percentages are cut, not rounded: 2 of 7 is 28.57 and shows 28%, 6 of 7 is 85.7 and shows
    // 85%.
    EXPECT_EQ(ui.percents,
              (std::vector<std::string>{"14%", "28%", "42%", "57%", "71%", "85%", "100%"}));
    EXPECT_EQ(ui.progressMaximum, 7);
    // One call per copied file. The hooks in the tests below rely on this: call k comes right
    // after file k.
    EXPECT_EQ(ui.pendingEventCalls, 7);
    EXPECT_EQ(ui.calls,
              (std::vector<std::string>{"topmost main 0", "progress shown", "topmost progress 0",
                                        "next disabled", "progress closed"}));
    EXPECT_EQ(contentOf(dest), (FolderContent{{"Density/", ""},
                                              {"Density/TrcA/", ""},
                                              {"Density/TrcA/t1.trc", "t1"},
                                              {"Density/TrcA/t2.trc", "t2"},
                                              {"ICCProFile/", ""},
                                              {"ICCProFile/ModelA/", ""},
                                              {"ICCProFile/ModelA/a1.icc", "a1"},
                                              {"ICCProFile/ModelA/a2.icc", "a2"},
                                              {"ICCProFile/ModelB/", ""},
                                              {"ICCProFile/ModelB/b1.icc", "b1"},
                                              {"PPD/", ""},
                                              {"PPD/p1.ppd", "p1"},
                                              {"PPD/p2.ppd", "p2"}}));
    EXPECT_EQ(resultValue(), "1");
}

TEST_F(CopyByListsTest, ExistingDestinationFolderIsSkippedWhole) {
    typicalSource();
    // Both levels differ in case from what the copy would create, ICCProfile for ICCProFile and
    // modela for ModelA, so the match has to ignore case at each level.
    writeFile(dest + "ICCProfile/modela/old.icc", "old");  // another letter case
    EXPECT_FALSE(runCopy());
    // Seven files less the two of ModelA: a skipped folder is left out of the maximum too, so the
    // bar can still reach the end.
    EXPECT_EQ(ui.progressMaximum, 5);
    for (const std::string& label : ui.labels) EXPECT_EQ(label.find("ModelA"), std::string::npos);
    EXPECT_EQ(contentOf(dest + "ICCProfile/modela"), (FolderContent{{"old.icc", "old"}}));
    EXPECT_TRUE(exists(dest + "ICCProfile/ModelB/b1.icc"));
    EXPECT_FALSE(exists(dest + "ICCProFile")) << "the existing folder is reused";
}

TEST_F(CopyByListsTest, NameListedTwiceIsCountedTwiceAndCopiedOnce) {
    sourceFile("ICCProfile/ModelA/a1.icc", "a1");
    sourceFile("ICCProfile/ModelA/a2.icc", "a2");
    setIccList({"ModelA", "ModelA", "modela"});
    EXPECT_FALSE(runCopy());
    EXPECT_EQ(ui.progressMaximum, 6);
    // The maximum is 3 entries times 2 files, 6. Only the first entry copies, giving 1/6 and 2/6,
    // and the skipped repeats do not advance the bar, so it ends at 33%.
    EXPECT_EQ(ui.percents, (std::vector<std::string>{"16%", "33%"}));
    EXPECT_EQ(contentOf(dest + "ICCProFile"),
              (FolderContent{{"ModelA/", ""}, {"ModelA/a1.icc", "a1"}, {"ModelA/a2.icc", "a2"}}));
}

// A listed folder the source holds gets its folder even without files; one the source lacks,
// and an entry missing below "NUM" (it reads "-1"), get none, since every later run would take
// an empty folder for an installed one. Each such entry is named in one warning, unless its
// destination folder is there already.
TEST_F(CopyByListsTest, OnlyFoldersTheSourceHoldsAreMadeAndEachMissingOneIsWarnedOfOnce) {
    sourceFile("ICCProfile/ModelA/a1.icc", "a1");
    sourceFile("ICCProfile/ModelA/sub/deep.icc", "deep");  // subfolders are not copied
    fs::create_directories(source + "ICCProfile/Empty");
    fs::create_directories(source + "install/PPDFolder/English/pkg");
    sourceFile("install/PPDFolder/English/pkg/.hidden.ppd");
    fs::create_directories(dest + "ICCProFile/Installed");
    // Installed is absent from the source as well, but its destination folder exists, so it gets
    // no warning. Missing stands at positions 3 and 5 and is warned of once for each.
    setIccList({"ModelA", "Empty", "Missing", "Installed", "Missing"});
    // Entry 2 of a list of 2 is missing: it reads "-1".
    setTrcList({"TrcA"});
    writeRegValue(layout::listKey(runState->package.id, layout::kTrcListName), *currentUser, "NUM",
                  "2");
    EXPECT_FALSE(runCopy());
    // Only a1.icc counts: the file in sub and the hidden PPD file do not. That one file is enough
    // for the run to go ahead, which is why PPD/ appears below although nothing is copied into it.
    EXPECT_EQ(ui.progressMaximum, 1);
    EXPECT_EQ(contentOf(dest), (FolderContent{{"ICCProFile/", ""},
                                              {"ICCProFile/Empty/", ""},
                                              {"ICCProFile/Installed/", ""},
                                              {"ICCProFile/ModelA/", ""},
                                              {"ICCProFile/ModelA/a1.icc", "a1"},
                                              {"PPD/", ""}}));
    const std::string tail = "); nothing is installed for it";
    EXPECT_EQ(ui.warnings,
              (std::vector<std::string>{
                  "ICC list entry 3 \"Missing\" names no folder of the installation source (" +
                      source + "ICCProfile/Missing" + tail,
                  "ICC list entry 5 \"Missing\" names no folder of the installation source (" +
                      source + "ICCProfile/Missing" + tail,
                  "TRC list entry 1 \"TrcA\" names no folder of the installation source (" +
                      source + "density/TrcA" + tail,
                  "TRC list entry 2 \"-1\" (a missing entry reads so) names no folder of the "
                  "installation source (" +
                      source + "density/-1" + tail}));
}

TEST_F(CopyByListsTest, EntriesAreCutAtANulAndNamesLeadingOutsideNameNothing) {
    sourceFile("ICCProfile/ModelA/a1.icc", "a1");
    sourceFile("escape/e.icc", "e");
    // The s suffix keeps the NUL and the tail in the string. As a plain literal the name would
    // already end at ModelA, and the cut would not be tested.
    setIccList({"ModelA\0tail"s, "../../escape", "/" + source + "escape"});
    EXPECT_FALSE(runCopy());
    EXPECT_EQ(ui.progressMaximum, 1);
    EXPECT_EQ(contentOf(dest), (FolderContent{{"ICCProFile/", ""},
                                              {"ICCProFile/ModelA/", ""},
                                              {"ICCProFile/ModelA/a1.icc", "a1"}}));
    // From the ICC folder, "../../escape" climbs out of the destination itself, so the check looks
    // one level above target as well.
    EXPECT_EQ(contentOf(root + "/target/..").count("escape/"), 0u);
}

TEST_F(CopyByListsTest, PpdFilesReplaceOldCopies) {
    typicalSource();
    // Longer than the new content "p1", so a copy that wrote over the start of the file without
    // truncating it would leave a visible tail.
    writeFile(dest + "PPD/p1.ppd", "old and longer");
    // A read-only old copy must not stop the replacement.
    fs::permissions(dest + "PPD/p1.ppd", fs::perms::owner_read);
    // Unlike an ICC folder, an existing PPD folder is not skipped whole: files are replaced one by
    // one, and those the source does not name stay.
    writeFile(dest + "PPD/keep.ppd", "keep");
    EXPECT_FALSE(runCopy());
    EXPECT_EQ(contentOf(dest + "PPD"),
              (FolderContent{{"keep.ppd", "keep"}, {"p1.ppd", "p1"}, {"p2.ppd", "p2"}}));
}

TEST_F(CopyByListsTest, ConfirmedCancelKeepsCompleteFoldersOnly) {
    // After call k the user confirms the cancel: which folders are complete by then.
    const struct {
        int afterFile;
        FolderContent iccExpected;
    } cases[] = {
        {1, {}},
        {2, {{"ModelA/", ""}, {"ModelA/a1.icc", "a1"}, {"ModelA/a2.icc", "a2"}}},
        {3,
         {{"ModelA/", ""},
          {"ModelA/a1.icc", "a1"},
          {"ModelA/a2.icc", "a2"},
          {"ModelB/", ""},
          {"ModelB/b1.icc", "b1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.afterFile);
        fs::remove_all(dest);
        fs::create_directories(dest);
        // The case before left "2" here. Without the reset the check for "2" would pass even if
        // this cancel wrote nothing.
        writeRegValue(layout::kInstallKey, *currentUser, layout::kResultValue, "1");
        typicalSource();
        // Must come before the hook is set, since assigning a fresh ui also clears
        // onPendingEvents.
        ui = RecordingUi{};
        ui.onPendingEvents = [&](int call) {
            if (call == c.afterFile) {
                progressCancel(runState->services.ui, runState->language.texts);
                ui.actOn(confirmYes(runState->services, runState->record));
            }
        };
        EXPECT_TRUE(runCopy());
        EXPECT_EQ(resultValue(), "2");
        EXPECT_EQ(contentOf(dest + "ICCProFile"), c.iccExpected);
        EXPECT_FALSE(exists(dest + "Density/TrcA"));
        EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
        // Events are handled before the percentage of the same file is shown, so a cancel after
        // file 3 leaves two percentages.
        EXPECT_EQ(ui.percents.size(), static_cast<size_t>(c.afterFile - 1));
    }
}

TEST_F(CopyByListsTest, CancelAnsweredNoLetsTheCopyFinish) {
    typicalSource();
    ui.onPendingEvents = [&](int call) {
        // The question stays open from call 2 until the No at call 4, so at least one call in
        // between finds it unanswered.
        if (call == 2) progressCancel(runState->services.ui, runState->language.texts);
        if (call == 4) confirmNo(runState->services.ui);
    };
    EXPECT_FALSE(runCopy());
    EXPECT_EQ(ui.percents.back(), "100%");
    EXPECT_TRUE(exists(dest + "PPD/p2.ppd"));
    EXPECT_EQ(resultValue(), "1");
}

TEST_F(CopyByListsTest, FolderAnotherRunCompletedMeanwhileStands) {
    typicalSource();
    ui.onPendingEvents = [&](int call) {
        // ModelA is complete and waits in staging; another run puts its own in place.
        if (call == 2) writeFile(dest + "ICCProFile/ModelA/other.icc", "other");
    };
    EXPECT_FALSE(runCopy());
    // The other run's folder is neither replaced nor merged with: a1.icc and a2.icc are dropped,
    // and the copy continues with ModelB.
    EXPECT_EQ(contentOf(dest + "ICCProFile/ModelA"), (FolderContent{{"other.icc", "other"}}));
    EXPECT_TRUE(exists(dest + "ICCProFile/ModelB/b1.icc"));
    EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
}

// Names that differ only in the case of an accented letter name one folder, as on a
// case-insensitive file system: a second mention is copied once, and a folder another run
// completed in the other spelling while this one waited stands alone.
TEST_F(CopyByListsTest, NamesDifferingInTheCaseOfAnAccentedLetterAreOneFolder) {
    const struct {
        const char* what;
        std::vector<std::string> list;
        const char* madeMeanwhile;  // by another run, after the first file
        FolderContent expected;
    } cases[] = {
        {"listed twice",
         {"Café", "CAFÉ"},
         nullptr,
         {{"Café/", ""}, {"Café/1.icc", "one"}, {"Café/2.icc", "two"}}},
        {"made meanwhile",
         {"café"},
         "ICCProFile/CAFÉ/other.icc",
         {{"CAFÉ/", ""}, {"CAFÉ/other.icc", "other"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework sets the fixture up once per test, so each case tears it down and builds
        // it again. The calls stay paired, as the framework's own TearDown closes the last SetUp.
        TearDown();
        SetUp();
        ui = RecordingUi();
        sourceFile("ICCProfile/Café/1.icc", "one");
        sourceFile("ICCProfile/Café/2.icc", "two");
        sourceFile("ICCProfile/café/1.icc", "one");
        sourceFile("ICCProfile/café/2.icc", "two");
        setIccList(c.list);
        ui.onPendingEvents = [&](int call) {
            // After the first of two files the folder is still incomplete, so the rival spelling
            // appears before this run can put its own in place.
            if (call == 1 && c.madeMeanwhile) writeFile(dest + c.madeMeanwhile, "other");
        };
        EXPECT_FALSE(runCopy());
        EXPECT_EQ(contentOf(dest + "ICCProFile"), c.expected);
        EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
    }
}

TEST_F(CopyByListsTest, StaleStagingOfADeadRunIsRemoved) {
    typicalSource();
    writeFile(dest + "ICCProFile/.ModelA.chromaset-staging-2-00000001-0/a1.icc", "half");
    writeFile(dest + "ICCProFile/.chromaset-staging-2-00000001.lock", "");
    // This leftover has no lock file beside it, unlike the one in ICCProFile, and must go all the
    // same.
    writeFile(dest + "Density/.TrcA.chromaset-staging-3-00000002-4/t1.trc", "half");
    EXPECT_FALSE(runCopy());
    EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
    // The leftover held "half" under the same file name, so "a1" shows that the file was copied
    // afresh and not taken over from the old staging folder.
    EXPECT_EQ(readFile(dest + "ICCProFile/ModelA/a1.icc"), "a1");
}

}  // namespace
}  // namespace chromaset::test
