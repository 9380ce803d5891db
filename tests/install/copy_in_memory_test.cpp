// SPDX-License-Identifier: MIT
// The copy engine on the in-memory file system: failures of the commit (a flush, a rename, a
// lock) and of the free-space check, which the real disk shows only with root or not at all,
// and a plan whose choice changes while the copy runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "copy_fixture.h"
#include "core/install/copy_by_lists.h"
#include "core/install/copy_engine.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "memory_file_system.h"

namespace chromaset::test {
namespace {

class CopyInMemoryTest : public CopyFixture {
  protected:
    void SetUp() override {
        CopyFixture::SetUp();
        memory = std::make_unique<MemoryFileSystem>();
        runState = stateOver(*memory);
        memory->addFolder(dest);
        memory->addFile(source + "ICCProfile/ModelA/a1.icc", "a1");
        memory->addFile(source + "ICCProfile/ModelA/a2.icc", "a2");
        memory->addFile(source + "ICCProfile/ModelB/b1.icc", "b1");
        memory->addFile(source + "density/TrcA/t1.trc", "t1");
        setIccList({"ModelA", "ModelB"});
        setTrcList({"TrcA"});
    }

    bool stagingLeft() const {
        const std::vector<std::string> entries = memory->entriesBelow(dest);
        return std::any_of(entries.begin(), entries.end(), [](const std::string& entry) {
            return entry.find(".chromaset-staging") != std::string::npos;
        });
    }

    std::unique_ptr<MemoryFileSystem> memory;
};

TEST_F(CopyInMemoryTest, WithoutFailuresEverythingArrives) {
    EXPECT_FALSE(runCopy());
    EXPECT_EQ(memory->entriesBelow(dest),
              (std::vector<std::string>{"Density/", "Density/TrcA/", "Density/TrcA/t1.trc",
                                        "ICCProFile/", "ICCProFile/ModelA/",
                                        "ICCProFile/ModelA/a1.icc", "ICCProFile/ModelA/a2.icc",
                                        "ICCProFile/ModelB/", "ICCProFile/ModelB/b1.icc"}));
    EXPECT_EQ(resultValue(), "1");
}

// The file system refuses names over 255 bytes; staging names stay short whatever the final
// name, and the lock file says which final name each staging entry stands for.
TEST_F(CopyInMemoryTest, FinalNamesOfTheLongestLengthInstall) {
    const std::string longest(255, 'L');
    memory->addFile(source + "ICCProfile/" + longest + "/l.icc", "l");
    setIccList({longest});
    setTrcList({});
    std::string lockContent;
    ui.onPendingEvents = [&](int) {
        for (const std::string& name : memory->listNames(dest + "ICCProFile")) {
            if (name.ends_with(".lock"))
                lockContent = *memory->contentOf(dest + "ICCProFile/" + name);
        }
    };
    EXPECT_FALSE(runCopy());
    EXPECT_EQ(memory->contentOf(dest + "ICCProFile/" + longest + "/l.icc"), "l");
    EXPECT_FALSE(stagingLeft());
    EXPECT_NE(lockContent.find("\t" + longest + "\n"), std::string::npos) << lockContent;
}

// Copies ahead are made once each: with a window smaller than a folder, the folder being
// shown still gets its later files queued, and no copy is thrown away and made again.
TEST_F(CopyInMemoryTest, EveryFileIsCopiedOnceWhateverTheWindow) {
    for (int i = 0; i < 40; ++i) {
        memory->addFile(source + "ICCProfile/ModelB/x" + std::to_string(100 + i) + ".icc", "x");
    }
    StagingTuning tuning;
    tuning.workers = 2;
    tuning.aheadFiles = 8;
    EXPECT_EQ(iccCopyOnRegList(runState->copyRun(), tuning), StepEnd::Continue);
    EXPECT_EQ(memory->listFiles(dest + "ICCProFile/ModelB").size(), 41u);
    int copies = 0;
    for (const std::string& line : memory->made()) {
        const bool removed = line.rfind("remove", 0) == 0;
        EXPECT_FALSE(removed && line.find(".lock") == std::string::npos) << line;
        if (line.rfind("file", 0) == 0 && line.find(".icc") != std::string::npos) ++copies;
    }
    EXPECT_EQ(copies, 43);
}

TEST_F(CopyInMemoryTest, AFailingCommitEndsTheRunWithNoHalfFolderAndNoStaging) {
    using Call = MemoryFileSystem::Call;
    const struct {
        const char* what;
        Call call;
        std::string pathPart;
        std::errc error;
        const char* reason;
    } cases[] = {
        {"flush", Call::syncFileSystem, "ICCProFile", std::errc::io_error, "Input/output error"},
        {"rename", Call::rename, "ICCProFile/ModelB", std::errc::io_error, "Input/output error"},
        {"folder flush", Call::syncFolder, "Density", std::errc::io_error, "Input/output error"},
        {"lock", Call::lock, "Density", std::errc::permission_denied, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        ui = RecordingUi();
        SetUp();
        memory->failWhen(c.call, c.pathPart, c.error);
        EXPECT_TRUE(runCopy());
        EXPECT_EQ(resultValue(), "2");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(c.reason), std::string::npos) << ui.messages[0].text;
        EXPECT_FALSE(stagingLeft());
        // Whatever carries its final name is complete.
        const struct {
            std::string folder;
            std::vector<std::string> files;
        } folders[] = {
            {"ICCProFile/ModelA", {"a1.icc", "a2.icc"}},
            {"ICCProFile/ModelB", {"b1.icc"}},
            {"Density/TrcA", {"t1.trc"}},
        };
        for (const auto& folder : folders) {
            if (memory->kindOf(dest + folder.folder) != EntryKind::folder) continue;
            EXPECT_EQ(memory->listFiles(dest + folder.folder), folder.files) << folder.folder;
        }
    }
}

TEST_F(CopyInMemoryTest, TooLittleFreeSpaceEndsTheRunBeforeTheWindowUnknownSpaceDoesNot) {
    memory->setFreeSpace(4096);
    EXPECT_TRUE(runCopy());
    EXPECT_EQ(resultValue(), "2");
    EXPECT_FALSE(ui.called("progress shown"));
    EXPECT_TRUE(memory->made().empty());

    memory->setFreeSpace(std::nullopt);
    ui = RecordingUi();
    writeRegValue(layout::kInstallKey, *currentUser, layout::kResultValue, "1");
    EXPECT_FALSE(runCopy());
    EXPECT_EQ(memory->contentOf(dest + "ICCProFile/ModelB/b1.icc"), "b1");
}

// A plan whose choice may change (a selection the user can still toggle): the engine asks for
// each item only as its turn comes, so an item dropped meanwhile is not copied.
class TogglePlan : public CopyPlan {
  public:
    TogglePlan(std::string source, std::string destination)
        : source_(std::move(source)), destination_(std::move(destination)) {}
    void restart() override { next_ = 0; }
    std::optional<CopyItem> next() override {
        while (next_ < names_.size()) {
            const size_t index = next_++;
            if (!wanted[index]) continue;
            CopyItem item;
            item.source = source_ + names_[index];
            item.destination = destination_ + names_[index];
            item.announcement = item.destination;
            item.labelPrefix = names_[index] + "/";
            return item;
        }
        return std::nullopt;
    }
    bool choiceMayChange() const override { return true; }

    bool wanted[2] = {true, true};

  private:
    std::string source_;
    std::string destination_;
    std::vector<std::string> names_ = {"ModelA", "ModelB"};
    size_t next_ = 0;
};

TEST_F(CopyInMemoryTest, APlanThatChangesIsAskedForEachItemAtItsTurn) {
    TogglePlan plan(source + "ICCProfile/", dest + "ICCProFile/");
    ui.onPendingEvents = [&](int call) {
        if (call == 1) plan.wanted[1] = false;  // ModelB is dropped while ModelA is copied
    };
    EXPECT_EQ(runCopyPlan(runState->copyRun(), plan), StepEnd::Continue);
    EXPECT_EQ(ui.progressMaximum, 3) << "counted as chosen when the copy began";
    EXPECT_EQ(ui.labels, (std::vector<std::string>{dest + "ICCProFile/ModelA", "ModelA/a1.icc",
                                                   "ModelA/a2.icc"}));
    EXPECT_EQ(memory->kindOf(dest + "ICCProFile/ModelB"), EntryKind::missing);
    EXPECT_EQ(memory->contentOf(dest + "ICCProFile/ModelA/a2.icc"), "a2");
}

}  // namespace
}  // namespace chromaset::test
