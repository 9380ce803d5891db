// SPDX-License-Identifier: MIT
// The copy by lists with its files copied ahead of the window on several threads: whatever
// the number of threads and however far they run ahead, the user sees, and a cancel or a
// failure leaves, what a copy file by file would.
#include <gtest/gtest.h>

#include <filesystem>

#include "copy_fixture.h"
#include "core/install/copy_by_lists.h"
#include "core/install/progress.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

// Five ICC folders of 1 to 4 files (one empty), a density folder: 13 files, in the order
// the window shows them.
struct PlannedFile {
    std::string relative;  // below the source and the destination folders
    std::string folder;    // the destination folder it completes, when it is the last one
};

class CopyAheadTest : public CopyFixture {
  protected:
    void SetUp() override {
        CopyFixture::SetUp();
        const std::vector<std::pair<std::string, int>> icc = {
            {"ModelA", 3}, {"ModelB", 1}, {"Empty", 0}, {"ModelC", 4}, {"ModelD", 2}};
        std::vector<std::string> names;
        for (const auto& [name, count] : icc) {
            names.push_back(name);
            if (count == 0) fs::create_directories(source + "ICCProfile/" + name);
            for (int i = 1; i <= count; ++i) {
                const std::string relative = name + "/f" + std::to_string(i) + ".icc";
                // Sizes that differ, some beyond one copy_file_range chunk of small files.
                sourceFile("ICCProfile/" + relative, std::string(size_t(i) * 40000, char('a' + i)));
                files.push_back({"ICCProfile/" + relative, i == count ? name : ""});
            }
        }
        setIccList(names);
        sourceFile("density/TrcA/t1.trc", "t1");
        sourceFile("density/TrcA/t2.trc", "t2");
        files.push_back({"density/TrcA/t1.trc", ""});
        files.push_back({"density/TrcA/t2.trc", "TrcA"});
        setTrcList({"TrcA"});
    }
    // Clears the destination and what the window recorded, for another run.
    void reset() {
        fs::remove_all(dest);
        fs::create_directories(dest);
        writeRegValue(layout::kInstallKey, *currentUser, layout::kResultValue, "1");
        ui = RecordingUi{};
    }
    bool runCopyWith(const StagingTuning& tuning) {
        const StepEnd end = iccCopyOnRegList(runState->copyRun(), tuning);
        EXPECT_NE(end, StepEnd::BackToSelection);
        return end == StepEnd::RunEnded;
    }
    std::string destOf(const std::string& relative) const {
        return dest + (relative.starts_with("ICCProfile/") ? "ICCProFile/" + relative.substr(11)
                                                           : "Density/" + relative.substr(8));
    }

    std::vector<PlannedFile> files;
};

// Thread counts and windows, from none ahead of the window to all of it.
const StagingTuning kTunings[] = {{1, 1, 1},
                                  {1, 64, uint64_t{64} << 20},
                                  {2, 3, 100000},
                                  {4, 64, uint64_t{64} << 20},
                                  {4, 1000, uint64_t{1} << 40}};

TEST_F(CopyAheadTest, EveryTuningGivesTheSameCopyAndTheSameWindow) {
    ASSERT_FALSE(runCopyWith({1, 1, 1}));
    const FolderContent expected = contentOf(dest);
    const RecordingUi seen = ui;
    ASSERT_EQ(seen.percents.size(), files.size());
    EXPECT_EQ(seen.percents.back(), "100%");
    for (const StagingTuning& tuning : kTunings) {
        SCOPED_TRACE(::testing::Message()
                     << tuning.workers << " threads, " << tuning.aheadFiles << " files ahead");
        reset();
        EXPECT_FALSE(runCopyWith(tuning));
        EXPECT_TRUE(contentOf(dest) == expected);
        EXPECT_EQ(ui.labels, seen.labels);
        EXPECT_EQ(ui.percents, seen.percents);
        EXPECT_EQ(ui.calls, seen.calls);
        EXPECT_EQ(ui.pendingEventCalls, seen.pendingEventCalls);
        EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
    }
}

TEST_F(CopyAheadTest, CancelAfterFileKLeavesExactlyTheFoldersWhoseLastFileWasPassed) {
    for (const StagingTuning& tuning : {kTunings[0], kTunings[3], kTunings[4]}) {
        for (size_t k = 1; k <= files.size(); ++k) {
            SCOPED_TRACE(::testing::Message()
                         << tuning.workers << " threads, cancel after file " << k);
            reset();
            ui.onPendingEvents = [&](int call) {
                if (call == static_cast<int>(k)) {
                    progressCancel(runState->services.ui, runState->language.texts);
                    ui.actOn(confirmYes(runState->services, runState->record));
                }
            };
            EXPECT_TRUE(runCopyWith(tuning));
            EXPECT_EQ(ui.percents.size(), k - 1);
            // The empty folder is complete once the window has gone past the last file of the
            // folder before it.
            bool passed = true;
            for (size_t i = 0; i < files.size(); ++i) {
                if (files[i].folder.empty()) continue;
                const std::string folder = fs::path(destOf(files[i].relative)).parent_path();
                EXPECT_EQ(exists(folder), i < k) << folder;
                if (files[i].folder == "ModelB") passed = i + 1 < k;
            }
            EXPECT_EQ(exists(dest + "ICCProFile/Empty"), passed);
            for (const PlannedFile& file : files) {
                if (exists(destOf(file.relative))) {
                    EXPECT_EQ(readFile(destOf(file.relative)), readFile(source + file.relative));
                }
            }
            EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
        }
    }
}

TEST_F(CopyAheadTest, AFileThatGoesBeforeItsTurnFailsAtItsTurn) {
    // ModelC/f3.icc, the 7th file, goes after the 5th, when its folder has been listed
    // whatever the window; copies ahead may have copied it.
    for (const StagingTuning& tuning : kTunings) {
        SCOPED_TRACE(::testing::Message() << tuning.workers << " threads");
        reset();
        const std::string gone = source + "ICCProfile/ModelC/f3.icc";
        writeFile(gone, "c3");
        ui.onPendingEvents = [&](int call) {
            if (call == 5) fs::remove(gone);
        };
        EXPECT_TRUE(runCopyWith(tuning));
        EXPECT_EQ(resultValue(), "2");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(gone), std::string::npos) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find("No such file or directory"), std::string::npos);
        EXPECT_EQ(ui.percents.size(), 6u) << "the window passed the six files before it";
        EXPECT_TRUE(exists(dest + "ICCProFile/ModelB/f1.icc"));
        EXPECT_TRUE(exists(dest + "ICCProFile/Empty"));
        EXPECT_FALSE(exists(dest + "ICCProFile/ModelC"));
        EXPECT_FALSE(exists(dest + "ICCProFile/ModelD"));
        EXPECT_FALSE(exists(dest + "Density"));
        EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
    }
}

TEST_F(CopyAheadTest, AFileChangedBeforeItsTurnIsCopiedAsItIsAtItsTurn) {
    for (const StagingTuning& tuning : kTunings) {
        SCOPED_TRACE(::testing::Message() << tuning.workers << " threads");
        reset();
        const std::string changed = source + "ICCProfile/ModelD/f2.icc";
        writeFile(changed, "before");
        ui.onPendingEvents = [&](int call) {
            if (call == 1) writeFile(changed, "after, and longer");
        };
        EXPECT_FALSE(runCopyWith(tuning));
        EXPECT_EQ(readFile(dest + "ICCProFile/ModelD/f2.icc"), "after, and longer");
    }
}

}  // namespace
}  // namespace chromaset::test
