// SPDX-License-Identifier: MIT
// The model tree's steps on the in-memory fakes: a model library stubbed in the test (its
// count and records chosen per case), the in-memory file system and registry. What the real
// disk cannot show as root, and counts no library file on disk reports on demand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/startup/program_end.h"
#include "core/tree/model_tree_steps.h"
#include "support/memory_run.h"
#include "support/stub_model_library.h"

namespace chromaset::test {
namespace {

class TreeUi : public RecordingUi {
  public:
    bool loadCheckStateImages() override { return true; }
    void showModelTree(CheckTree&) override {}
};

class ModelTreeOnFakes : public ::testing::Test {
  protected:
    void SetUp() override {
        run.files->addFolder("/dest/OutputDrivers");
        run.files->addFolder("/dest/Program");
        runState = std::make_unique<RunState>(
            Services{run.hives.registry(), ui, *run.files, run.decoder, components, run.machine});
        runState->source.root = "/source/";
        runState->destination.root = "/dest/";
        runState->language.texts.rootNodeText = "Printers";
        // A set is shown only when it has something to install.
        run.files->addFile("/source/Install/ICC/ICCData/iccsize.txt",
                           "IccA=1\r\nIccOpen=1\r\nIccClosed=1\r\nIccNone=1\r\n");
    }
    // Builds; true when the program went on.
    bool build() {
        EXPECT_EQ(loadSizeTables(runState->treeRun()), StepEnd::Continue);
        return buildModelTree(runState->treeRun()) == StepEnd::Continue;
    }
    CheckState stateOf(const std::string& key) {
        CheckTree& tree = runState->modelTree->tree;
        return tree.state(tree.nodeByKey(key));
    }

    StubModelLibrary::State state;
    MemoryRun run;
    TreeUi ui;
    StubModelLibrary components{state};
    std::unique_ptr<RunState> runState;
};

// The records asked for and shown are at most 32,767, whatever the library reports; 32,768
// is the most our own library reports, and the first count that is bounded.
TEST_F(ModelTreeOnFakes, TheRecordsAskedForAreBoundedAt32767) {
    const struct {
        int32_t reported;
        int32_t asked;
    } cases[] = {{1, 1}, {32766, 32766}, {32767, 32767}, {32768, 32767}, {40000, 32767}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        runState.reset();
        run.files = std::make_unique<MemoryFileSystem>();
        SetUp();
        state.count = c.reported;
        state.sets = {{"Alpha", "Gloss", "IccA", "DenA"}};
        ASSERT_TRUE(build());
        EXPECT_EQ(state.askedToFill, c.asked);
    }
}

// A set counts as installed only when its folders can be entered: a folder this user may not
// enter is not taken for an installed one, so the set is offered for installation again.
TEST_F(ModelTreeOnFakes, AFolderThatCannotBeEnteredIsNotCountedAsInstalled) {
    state.count = 3;
    // A set is installed when its ICC folder or its density folder is.
    state.sets = {{"Alpha", "Open", "IccOpen", "DenNone"},
                  {"Alpha", "Closed", "IccClosed", "DenNone"},
                  {"Alpha", "ClosedDensity", "IccNone", "DenClosed"}};
    run.files->addFolder("/dest/ICCProFile/IccOpen");
    run.files->forbidEntry("/dest/ICCProFile/IccClosed");
    run.files->forbidEntry("/dest/Density/DenClosed");
    ASSERT_TRUE(build());
    EXPECT_EQ(stateOf("AlphaOpen"), CheckState::All);
    EXPECT_EQ(stateOf("AlphaClosed"), CheckState::None);
    EXPECT_EQ(stateOf("AlphaClosedDensity"), CheckState::None);
}

}  // namespace
}  // namespace chromaset::test
