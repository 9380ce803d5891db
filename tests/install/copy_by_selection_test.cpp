// SPDX-License-Identifier: MIT
#include "core/install/copy_by_selection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "memory_file_system.h"
#include "selection_fixture.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

class CopyBySelectionTest : public CopyFixture {
  protected:
    // Sets Ax (ICC IccA: 2 files, density TrcA: 1 file, ax.ppd), Ay (IccA shared, TrcY:
    // 1 file, no PPD file at the source) and Bz (IccB: 1 file, density missing at the source,
    // bz.ppd).
    void SetUp() override {
        CopyFixture::SetUp();
        sourceFile("ICCProfile/IccA/a1.icc", "a1");
        sourceFile("ICCProfile/IccA/a2.icc", "a2");
        sourceFile("ICCProfile/IccB/b1.icc", "b1");
        sourceFile("density/TrcA/t1.trc", "t1");
        sourceFile("density/TrcY/y1.trc", "y1");
        sourceFile("install/PPDFolder/English/pkg/ax.ppd", "ax");
        sourceFile("install/PPDFolder/English/pkg/bz.ppd", "bz");
        model = makeModelTree({{"A", "x", "IccA", "TrcA", "ax.ppd"},
                               {"A", "y", "IccA", "TrcY", "ay.ppd"},
                               {"B", "z", "IccB", "TrcB", "bz.ppd"}});
    }
    // Runs the copy; true when it ended the run.
    bool copy(const StagingTuning& tuning = {}) {
        const StepEnd end = iccCopyOnSelect(runState->copyRun(), *model, tuning);
        EXPECT_NE(end, StepEnd::BackToSelection);
        return end == StepEnd::RunEnded;
    }
    std::string ppdDest() const { return dest + "PPD/"; }

    std::unique_ptr<ModelTree> model;
};

TEST_F(CopyBySelectionTest, NothingSelectedShowsNoWindowAndCopiesNothing) {
    EXPECT_FALSE(copy());
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(contentOf(dest), FolderContent{});
}

TEST_F(CopyBySelectionTest, InstalledFoldersAndNoPpdAtTheSourceShowNoWindow) {
    writeFile(dest + "ICCProFile/IccA/old.icc", "old");
    writeFile(dest + "Density/TrcY/old.trc", "old");
    toggleSet(*model, "Ay");  // its PPD file is missing at the source
    EXPECT_FALSE(copy());
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(contentOf(dest).size(), 6u);  // the two folders above, unchanged
}

TEST_F(CopyBySelectionTest, CopiesTheSelectedSetsWithTheirLabelsAndPercentages) {
    toggleSet(*model, "Ax");
    toggleSet(*model, "Bz");
    EXPECT_FALSE(copy());
    // Ax: IccA (2), TrcA (1), ax.ppd; Bz: IccB (1), no density folder at the source, bz.ppd.
    EXPECT_EQ(ui.progressMaximum, 6);
    EXPECT_EQ(ui.labels, (std::vector<std::string>{
                             dest + "ICCProFile/IccA", "IccA/a1.icc", "IccA/a2.icc",
                             dest + "Density/TrcA", "TrcA/t1.trc", ppdDest() + "ax.ppd",
                             dest + "ICCProFile/IccB", "IccB/b1.icc", ppdDest() + "bz.ppd"}));
    EXPECT_EQ(ui.percents, (std::vector<std::string>{"16%", "33%", "50%", "66%", "83%", "100%"}));
    EXPECT_EQ(ui.pendingEventCalls, 6);
    EXPECT_EQ(contentOf(dest), (FolderContent{{"Density/", ""},
                                              {"Density/TrcA/", ""},
                                              {"Density/TrcA/t1.trc", "t1"},
                                              {"ICCProFile/", ""},
                                              {"ICCProFile/IccA/", ""},
                                              {"ICCProFile/IccA/a1.icc", "a1"},
                                              {"ICCProFile/IccA/a2.icc", "a2"},
                                              {"ICCProFile/IccB/", ""},
                                              {"ICCProFile/IccB/b1.icc", "b1"},
                                              {"PPD/", ""},
                                              {"PPD/ax.ppd", "ax"},
                                              {"PPD/bz.ppd", "bz"}}));
    EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
    EXPECT_EQ(ui.calls,
              (std::vector<std::string>{"topmost main 0", "progress shown", "topmost progress 0",
                                        "next disabled", "progress closed"}));
    EXPECT_EQ(resultValue(), "1");
}

TEST_F(CopyBySelectionTest, InstalledFoldersWithPpdFilesAdvanceTheBarAndTheFilesAreReplaced) {
    writeFile(dest + "ICCProFile/IccA/a1.icc", "kept");
    writeFile(dest + "ICCProFile/IccA/a2.icc", "kept");
    writeFile(dest + "ICCProFile/IccA/a3.icc", "kept");
    writeFile(dest + "Density/TrcA/t1.trc", "kept");
    writeFile(dest + "PPD/ax.ppd", "old");
    toggleSet(*model, "Ax");
    EXPECT_FALSE(copy());
    // Only the PPD file counts. IccA's 3 files would pass Max: the bar holds at Max - 1;
    // TrcA's 1 reaches Max; the PPD file's step would pass it again.
    EXPECT_EQ(ui.progressMaximum, 1);
    EXPECT_EQ(ui.labels, (std::vector<std::string>{dest + "ICCProFile/IccA", dest + "Density/TrcA",
                                                   ppdDest() + "ax.ppd"}));
    EXPECT_EQ(ui.percents, (std::vector<std::string>{"0%", "100%", "0%"}));
    EXPECT_EQ(readFile(dest + "PPD/ax.ppd"), "ax");
    EXPECT_EQ(readFile(dest + "ICCProFile/IccA/a1.icc"), "kept");
}

TEST_F(CopyBySelectionTest, AnInstalledSetBesideANewOneJumpsAtMostToOneBelowTheMaximum) {
    writeFile(dest + "ICCProFile/IccB/1.icc", "");
    writeFile(dest + "ICCProFile/IccB/2.icc", "");
    writeFile(dest + "ICCProFile/IccB/3.icc", "");
    writeFile(dest + "ICCProFile/IccB/4.icc", "");
    toggleSet(*model, "Bz");
    toggleSet(*model, "Ay");
    EXPECT_FALSE(copy());
    // Ay: IccA (2) and TrcY (1); Bz: bz.ppd. IccB is installed: 4 files, not counted.
    EXPECT_EQ(ui.progressMaximum, 4);
    EXPECT_EQ(ui.labels,
              (std::vector<std::string>{dest + "ICCProFile/IccA", "IccA/a1.icc", "IccA/a2.icc",
                                        dest + "Density/TrcY", "TrcY/y1.trc",
                                        dest + "ICCProFile/IccB", ppdDest() + "bz.ppd"}));
    // IccB's 4 files would pass Max: held at Max - 1; the PPD file then ends at Max.
    EXPECT_EQ(ui.percents, (std::vector<std::string>{"25%", "50%", "75%", "75%", "100%"}));
}

TEST_F(CopyBySelectionTest, TwoSetsSharingAFolderCopyItOnceAndEndAtAHundredPercent) {
    toggleSet(*model, "A");  // Ax and Ay share IccA
    EXPECT_FALSE(copy());
    // IccA twice (2 + 2), TrcA, ax.ppd, TrcY: 7; ay.ppd is missing at the source.
    EXPECT_EQ(ui.progressMaximum, 7);
    EXPECT_EQ(ui.labels, (std::vector<std::string>{
                             dest + "ICCProFile/IccA", "IccA/a1.icc", "IccA/a2.icc",
                             dest + "Density/TrcA", "TrcA/t1.trc", ppdDest() + "ax.ppd",
                             dest + "ICCProFile/IccA", dest + "Density/TrcY", "TrcY/y1.trc"}));
    EXPECT_EQ(ui.percents.back(), "100%");
    EXPECT_EQ(contentOf(dest + "ICCProFile/IccA").size(), 2u);
}

// A folder the source lacks makes no folder; one warning names it, however many sets share
// it, and none when its destination folder is there already.
TEST_F(CopyBySelectionTest, AnIccFolderMissingAtTheSourceCopiesTheDensityFolderAndPpdOnly) {
    writeFile(dest + "Density/GoneTrc/old.trc", "old");
    model = makeModelTree(
        {{"C", "w", "NoSuchIcc", "TrcA", "ax.ppd"}, {"C", "v", "NoSuchIcc", "GoneTrc", ""}});
    toggleSet(*model, "C");
    EXPECT_FALSE(copy());
    EXPECT_EQ(contentOf(dest), (FolderContent{{"Density/", ""},
                                              {"Density/GoneTrc/", ""},
                                              {"Density/GoneTrc/old.trc", "old"},
                                              {"Density/TrcA/", ""},
                                              {"Density/TrcA/t1.trc", "t1"},
                                              {"PPD/", ""},
                                              {"PPD/ax.ppd", "ax"}}));
    EXPECT_EQ(
        ui.warnings,
        (std::vector<std::string>{"ICC folder \"NoSuchIcc\" of set \"Cw\" is not in the "
                                  "installation source (" +
                                  source + "ICCProfile/NoSuchIcc); nothing is installed for it"}));
}

TEST_F(CopyBySelectionTest, NamesLeadingOutsideOrEmptyNameNothing) {
    sourceFile("secret.ppd", "secret");
    model = makeModelTree(
        {{"C", "w", "../density/TrcA", "", "../../../secret.ppd"}, {"C", "v", "/etc", "TrcA", ""}});
    toggleSet(*model, "C");
    EXPECT_FALSE(copy());
    EXPECT_EQ(
        contentOf(dest),
        (FolderContent{{"Density/", ""}, {"Density/TrcA/", ""}, {"Density/TrcA/t1.trc", "t1"}}));
}

// A toggle between two files changes what the later sets copy: a set deselected before the
// walk reaches it is passed over, one selected then is copied though it was not counted.
TEST_F(CopyBySelectionTest, ATogglePassedBetweenTwoFilesDecidesTheLaterSets) {
    for (const StagingTuning tuning : {StagingTuning{1, 1, 1}, StagingTuning{4, 64, 1 << 20}}) {
        SCOPED_TRACE(tuning.workers);
        fs::remove_all(dest);
        fs::create_directories(dest);
        ui = RecordingUi();
        model = makeModelTree({{"A", "x", "IccA", "TrcA", ""},
                               {"A", "y", "IccB", "TrcY", ""},
                               {"B", "z", "IccB", "", "bz.ppd"}});
        toggleSet(*model, "Ax");
        toggleSet(*model, "Ay");
        ui.onPendingEvents = [&](int call) {
            if (call == 1) {
                toggleSet(*model, "Ay");  // off before the walk reaches it
                toggleSet(*model, "Bz");  // on
            }
        };
        EXPECT_FALSE(copy(tuning));
        EXPECT_EQ(ui.progressMaximum, 5);  // IccA, TrcA, IccB, TrcY as counted
        EXPECT_EQ(contentOf(dest), (FolderContent{{"Density/", ""},
                                                  {"Density/TrcA/", ""},
                                                  {"Density/TrcA/t1.trc", "t1"},
                                                  {"ICCProFile/", ""},
                                                  {"ICCProFile/IccA/", ""},
                                                  {"ICCProFile/IccA/a1.icc", "a1"},
                                                  {"ICCProFile/IccA/a2.icc", "a2"},
                                                  {"ICCProFile/IccB/", ""},
                                                  {"ICCProFile/IccB/b1.icc", "b1"},
                                                  {"PPD/", ""},
                                                  {"PPD/bz.ppd", "bz"}}));
        EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
    }
}

TEST_F(CopyBySelectionTest, ASetToggledWhileItsOwnFolderIsCopiedKeepsTheStateItWasReachedIn) {
    toggleSet(*model, "Ax");
    ui.onPendingEvents = [&](int call) {
        if (call == 1) toggleSet(*model, "Ax");  // off during its ICC folder
    };
    EXPECT_FALSE(copy());
    EXPECT_EQ(contentOf(dest + "Density/TrcA"), (FolderContent{{"t1.trc", "t1"}}));
    EXPECT_EQ(readFile(dest + "PPD/ax.ppd"), "ax");
}

TEST_F(CopyBySelectionTest, APpdFileThatCannotBeReplacedIsPassedOverAndTheRunGoesOn) {
    fs::create_directories(dest + "PPD/ax.ppd/inside");  // a folder where the file would go
    toggleSet(*model, "Ax");
    toggleSet(*model, "Bz");
    EXPECT_FALSE(copy());
    EXPECT_TRUE(fs::is_directory(dest + "PPD/ax.ppd/inside"));
    EXPECT_EQ(readFile(dest + "PPD/bz.ppd"), "bz");
    EXPECT_EQ(ui.percents.back(), "100%");
    EXPECT_EQ(resultValue(), "1");
    EXPECT_TRUE(ui.messages.empty());
}

// The real disk, counting the copies made into the destination's PPD folder.
class PpdCountingFileSystem : public PosixFileSystem {
  public:
    std::error_code replaceFile(const std::string& source, const std::string& destination,
                                FlushMode flush) override {
        if (destination.find("/PPD/") != std::string::npos) ++ppdCopies;
        return PosixFileSystem::replaceFile(source, destination, flush);
    }
    std::error_code copyToNewFile(const std::string& source, const std::string& destination,
                                  bool flush, NewFileCopy& copied) override {
        if (destination.find("/PPD/") != std::string::npos) ++ppdCopies;
        return PosixFileSystem::copyToNewFile(source, destination, flush, copied);
    }
    int ppdCopies = 0;
};

// Sets of one model share its PPD file: it is copied once; each later set's turn shows the
// file's label and advances the bar.
TEST_F(CopyBySelectionTest, APpdFileSharedBySeveralSetsIsCopiedOnce) {
    PpdCountingFileSystem counting;
    std::unique_ptr<RunState> countingState = stateOver(counting);
    model = makeModelTree({{"A", "x", "IccA", "TrcA", "ax.ppd"},
                           {"A", "y", "IccB", "TrcY", "ax.ppd"},
                           {"A", "w", "", "", "AX.PPD"},
                           {"B", "z", "", "", "bz.ppd"}});
    toggleSet(*model, "root");
    EXPECT_EQ(iccCopyOnSelect(countingState->copyRun(), *model, {}), StepEnd::Continue);
    EXPECT_EQ(counting.ppdCopies, 2);  // ax.ppd (AX.PPD is the same file) and bz.ppd
    // IccA (2), TrcA, ax.ppd; IccB, TrcY, ax.ppd; AX.PPD; bz.ppd.
    EXPECT_EQ(ui.progressMaximum, 9);
    EXPECT_EQ(ui.labels,
              (std::vector<std::string>{dest + "ICCProFile/IccA", "IccA/a1.icc", "IccA/a2.icc",
                                        dest + "Density/TrcA", "TrcA/t1.trc", ppdDest() + "ax.ppd",
                                        dest + "ICCProFile/IccB", "IccB/b1.icc",
                                        dest + "Density/TrcY", "TrcY/y1.trc", ppdDest() + "ax.ppd",
                                        ppdDest() + "AX.PPD", ppdDest() + "bz.ppd"}));
    EXPECT_EQ(ui.percents.back(), "100%");
    EXPECT_EQ(readFile(dest + "PPD/ax.ppd"), "ax");
    EXPECT_EQ(readFile(dest + "PPD/bz.ppd"), "bz");
    EXPECT_EQ(contentOf(dest + "PPD").size(), 2u);
}

// On the in-memory file system, where a copy can be made to fail: the run ends with "2", the
// folder being filled goes with its staging, the one completed before stays.
TEST_F(CopyBySelectionTest, AFileThatCannotBeCopiedEndsWithTwoAndLeavesNoHalfFolder) {
    MemoryFileSystem memory;
    memory.addFolder(dest);
    memory.addFile(source + "ICCProfile/IccA/a1.icc", "a1");
    memory.addFile(source + "ICCProfile/IccB/b1.icc", "b1");
    memory.addFile(source + "ICCProfile/IccB/b2.icc", "b2");
    memory.failWhen(MemoryFileSystem::Call::copy, "b2.icc", std::errc::io_error);
    RunState inMemory(
        Services{runState->services.registry, ui, memory, textDecoder, components, memoryMachine});
    inMemory.source.iccDir = runState->source.iccDir;
    inMemory.source.densityDir = runState->source.densityDir;
    inMemory.source.ppdDir = runState->source.ppdDir;
    inMemory.destination.root = dest;
    model = makeModelTree({{"A", "x", "IccA", "", ""}, {"B", "z", "IccB", "", ""}});
    toggleSet(*model, "root");
    EXPECT_EQ(iccCopyOnSelect(inMemory.copyRun(), *model), StepEnd::RunEnded);
    EXPECT_EQ(resultValue(), "2");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(
        memory.entriesBelow(dest),
        (std::vector<std::string>{"ICCProFile/", "ICCProFile/IccA/", "ICCProFile/IccA/a1.icc"}));
}

// A selection the destination has no room for copies nothing. Where the user can choose
// again, its message is shown and the Next action goes back to the tree, the result value as
// it was; without windows the run ends with "2".
TEST_F(CopyBySelectionTest, ASelectionWithoutRoomGoesBackToTheTreeOnlyWhereTheUserCanChoose) {
    class ChoosingUi : public RecordingUi {
      public:
        bool canChoose = false;
        bool letsUserChooseAgain() const override { return canChoose; }
    };
    const struct {
        bool canChoose;
        StepEnd end;
        const char* result;
    } cases[] = {{true, StepEnd::BackToSelection, "1"}, {false, StepEnd::RunEnded, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.canChoose ? "windows" : "no windows");
        writeRegValue(layout::kInstallKey, *currentUser, layout::kResultValue, "1");
        MemoryFileSystem memory;
        memory.addFolder(dest);
        memory.addFile(source + "ICCProfile/IccA/a1.icc", std::string(8192, 'a'));
        memory.setFreeSpace(4096);
        ChoosingUi choosing;
        choosing.canChoose = c.canChoose;
        RunState inMemory(Services{runState->services.registry, choosing, memory, textDecoder,
                                   components, memoryMachine});
        inMemory.source.iccDir = runState->source.iccDir;
        inMemory.destination.root = dest;
        model = makeModelTree({{"A", "x", "IccA", "", ""}});
        toggleSet(*model, "root");
        EXPECT_EQ(iccCopyOnSelect(inMemory.copyRun(), *model), c.end);
        EXPECT_EQ(resultValue(), c.result);
        EXPECT_EQ(choosing.messages.size(), 1u);
        EXPECT_FALSE(choosing.called("progress shown"));
        EXPECT_EQ(memory.entriesBelow(dest), std::vector<std::string>{});
    }
}

// The copy runs ahead into the sets selected now (their folders staged before their turn);
// a set switched off before its turn takes that work with it.
TEST_F(CopyBySelectionTest, CopiesAheadIntoLaterSetsAndDropsThatWorkForASetSwitchedOff) {
    MemoryFileSystem memory;
    memory.addFolder(dest);
    memory.addFile(source + "ICCProfile/IccA/a1.icc", "a1");
    memory.addFile(source + "ICCProfile/IccA/a2.icc", "a2");
    memory.addFile(source + "ICCProfile/IccB/b1.icc", "b1");
    memory.addFile(source + "density/TrcY/y1.trc", "y1");
    RunState inMemory(
        Services{runState->services.registry, ui, memory, textDecoder, components, memoryMachine});
    inMemory.source.iccDir = runState->source.iccDir;
    inMemory.source.densityDir = runState->source.densityDir;
    inMemory.destination.root = dest;
    model = makeModelTree({{"A", "x", "IccA", "", ""}, {"A", "y", "IccB", "TrcY", ""}});
    toggleSet(*model, "A");
    bool stagedAhead = false;
    ui.onPendingEvents = [&](int call) {
        if (call != 1) return;
        // The run's lock file names the final folder of each of its staging folders.
        for (const std::string& name : memory.listNames(dest + "ICCProFile")) {
            if (!name.ends_with(".lock")) continue;
            const std::string records = memory.contentOf(dest + "ICCProFile/" + name).value_or("");
            if (records.find("\tIccB\n") != std::string::npos) stagedAhead = true;
        }
        toggleSet(*model, "Ay");
    };
    EXPECT_EQ(iccCopyOnSelect(inMemory.copyRun(), *model, StagingTuning{2, 64, 1 << 20}),
              StepEnd::Continue);
    EXPECT_TRUE(stagedAhead);
    EXPECT_EQ(memory.entriesBelow(dest),
              (std::vector<std::string>{"ICCProFile/", "ICCProFile/IccA/", "ICCProFile/IccA/a1.icc",
                                        "ICCProFile/IccA/a2.icc"}));
    EXPECT_EQ(ui.labels,
              (std::vector<std::string>{dest + "ICCProFile/IccA", "IccA/a1.icc", "IccA/a2.icc"}));
}

// The free space is checked for what will be copied: a folder that two selected sets share
// is copied once, so its bytes count once, as the size label counts them.
TEST_F(CopyBySelectionTest, AFolderSharedBySetsNeedsItsFreeSpaceOnce) {
    if (!mountSmallDestination(512)) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    sourceFile("ICCProfile/IccA/a1.icc", std::string(300 * 1000, 'a'));
    toggleSet(*model, "A");  // Ax and Ay share IccA; twice its size would not fit
    EXPECT_FALSE(copy()) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(fs::file_size(dest + "ICCProFile/IccA/a1.icc"), 300u * 1000u);
    EXPECT_EQ(ui.percents.back(), "100%");
}

TEST_F(CopyBySelectionTest, TooLittleFreeSpaceEndsWithTwoBeforeAnythingIsCopied) {
    // The free-space check is the copy by lists' own (tested there); here only that the
    // selection's counted bytes reach it: a sparse file larger than the free space.
    const uint64_t size = uint64_t{1} << 40;
    std::error_code error;
    if (fs::space(dest, error).available >= size || error) GTEST_SKIP() << "too much space";
    fs::resize_file(source + "ICCProfile/IccB/b1.icc", size, error);
    if (error) GTEST_SKIP() << "no sparse file of 1 TiB here: " << error.message();
    toggleSet(*model, "Bz");
    EXPECT_TRUE(copy());
    EXPECT_EQ(resultValue(), "2");
    EXPECT_FALSE(exists(dest + "ICCProFile"));
    ASSERT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace chromaset::test
