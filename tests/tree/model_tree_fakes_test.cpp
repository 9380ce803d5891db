// SPDX-License-Identifier: MIT
// The model tree's steps on the in-memory fakes: a model library stubbed in the test (its
// count and records chosen per case), the in-memory file system and registry. What the real
// disk cannot show as root, and counts no library file on disk reports on demand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/startup/program_end.h"
#include "core/tree/model_tree_steps.h"
#include "support/memory_run.h"

namespace chromaset::test {
namespace {

// One set of the stub library: model, set, ICC folder, density folder.
struct StubSet {
    std::string model;
    std::string set;
    std::string icc;
    std::string density;
};

// What the stub library reports, and what it was asked.
struct StubState {
    int32_t count = 0;
    std::vector<StubSet> sets;  // written into the first records; the others stay zeroed
    int32_t askedToFill = -1;
};
StubState* stub = nullptr;

int32_t stubCount(const char*, const char*) {
    return stub->count;
}
int32_t stubFill(const char*, char* buffer, int32_t count) {
    stub->askedToFill = count;
    for (int32_t r = 0; r < count && static_cast<size_t>(r) < stub->sets.size(); ++r) {
        const StubSet& set = stub->sets[static_cast<size_t>(r)];
        char* record = buffer + static_cast<long>(r) * 1536;
        const std::string* fields[] = {&set.model, &set.set, &set.icc, &set.density};
        for (int f = 0; f < 4; ++f)
            std::memcpy(record + f * 256, fields[f]->data(), fields[f]->size());
    }
    return count;
}
int32_t stubCleanUp() {
    return 0;
}

class StubLibrary : public ComponentLibrary {
  public:
    void* function(std::string_view name) const override {
        if (name == "GetQelInfoCount") return reinterpret_cast<void*>(&stubCount);
        if (name == "GetQelInfo") return reinterpret_cast<void*>(&stubFill);
        if (name == "CleanUp") return reinterpret_cast<void*>(&stubCleanUp);
        return nullptr;
    }
};

class StubComponents : public RecordingComponents {
  public:
    std::unique_ptr<ComponentLibrary> load(const std::string& path,
                                           const std::vector<std::string>& functions) override {
        RecordingComponents::load(path, functions);
        return std::make_unique<StubLibrary>();
    }
};

class TreeUi : public RecordingUi {
  public:
    bool loadCheckStateImages() override { return true; }
    void showModelTree(CheckTree&) override {}
};

class ModelTreeOnFakes : public ::testing::Test {
  protected:
    void SetUp() override {
        stub = &state;
        run.files->addFolder("/dest/OutputDrivers");
        run.files->addFolder("/dest/Program");
        session = std::make_unique<Session>(run.hives.registry(), ui, *run.files, run.decoder,
                                            components);
        session->sourceRoot = "/source/";
        session->destRoot = "/dest/";
        session->texts.rootNodeText = "Printers";
        // A set is shown only when it has something to install.
        run.files->addFile("/source/Install/ICC/ICCData/iccsize.txt",
                           "IccA=1\r\nIccOpen=1\r\nIccClosed=1\r\nIccNone=1\r\n");
    }
    void TearDown() override { stub = nullptr; }

    // Builds; true when the program went on.
    bool build() {
        loadSizeTables(*session);
        try {
            buildModelTree(*session);
        } catch (const ProgramEnded&) {
            return false;
        }
        return true;
    }
    CheckState stateOf(const std::string& key) {
        CheckTree& tree = session->modelTree->tree;
        return tree.state(tree.nodeByKey(key));
    }

    StubState state;
    MemoryRun run;
    TreeUi ui;
    StubComponents components;
    std::unique_ptr<Session> session;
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
        TearDown();
        session.reset();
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
