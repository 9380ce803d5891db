// SPDX-License-Identifier: MIT
// The model tree's steps in a run over a real folder, real registry files and the real
// component loader: the size tables read at start-up, the tree built from our model library
// and from stand-ins that fail, the label after a toggle and after Reset.
#include "core/tree/model_tree_steps.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "platform/components/dl_component_loader.h"
#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_machine.h"
#include "platform/registry/sqlite_hive.h"
#include "platform/text/icu_text_decoder.h"
#include "support/recording_ui.h"
#include "support/run_state.h"

namespace chromaset {
namespace {

namespace fs = std::filesystem;

// Records what the tree asks of the front end, besides what RecordingUi records.
class TreeUi : public test::RecordingUi {
  public:
    // The answer loadCheckStateImages() gives; false makes the build end the run.
    bool picturesLoad = true;
    // Points into the ModelTree the run owns, so it dangles once runState is reset; compare it or
    // use it only before that.
    CheckTree* shown = nullptr;
    std::string freeSpace;
    bool doesNotFit = false;
    // Kept apart from RecordingUi::calls, so a test can compare the whole order of the tree's own
    // calls without the window operations in between.
    std::vector<std::string> treeCalls;

    bool loadCheckStateImages() override {
        treeCalls.push_back("pictures");
        return picturesLoad;
    }
    void showModelTree(CheckTree& tree) override {
        treeCalls.push_back("tree shown");
        shown = &tree;
    }
    void beginBusyCursor() override { treeCalls.push_back("busy"); }
    void endBusyCursor() override { treeCalls.push_back("not busy"); }
    void setFreeSpace(const std::string& text, bool notFitting) override {
        freeSpace = text;
        doesNotFit = notFitting;
    }
};

// SetUp writes the size lists but no .qel file, so a test that uses the default library must write
// one before build() to get a tree.
class ModelTreeSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string and root
        // is taken from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "chromaset-tree-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Both hives must be open before makeState(), which dereferences them.
        currentUser = openSqliteHive(root + "/hkcu.sqlite");
        localMachine = openSqliteHive(root + "/hklm.sqlite");
        runState = makeState();
        runState->source.root = root + "/source/";
        runState->destination.root = root + "/dest/";
        runState->language.texts.invalidFolderMessage = "Not a valid application folder";
        runState->language.texts.rootNodeText = "Printers";
        runState->language.texts.sizeLabelPrefix = "Size: ";
        // The build ends the run when either of these two folders is missing; the failure cases
        // remove them one at a time.
        fs::create_directories(root + "/dest/OutputDrivers");
        fs::create_directories(root + "/dest/Program");
        useLibrary(QELINFO_LIBRARY);
        write("source/Install/ICC/ICCData/iccsize.txt",
              "IccA=1000\r\nIccB=500\r\nShared=250\r\nicca=9\r\n");
        write("source/Install/ICC/ICCData/trcsize.txt", "DenA=1\r\nDenB=0\r\n");
    }
    void TearDown() override {
        unsetenv("CHROMASET_MODEL_LIBRARY");
        // The run goes before its folder, and before a second SetUp() replaces the hives its
        // services were built from.
        runState.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // The front end is the fixture's own and outlives the state: a new RunState does not clear the
    // messages or calls recorded so far.
    std::unique_ptr<test::RunState> makeState() {
        return std::make_unique<test::RunState>(Services{Registry{*currentUser, *localMachine}, ui,
                                                         files, decoder, components, machine});
    }
    // Replaces a file already there, so a test can overwrite a list SetUp wrote. Binary mode keeps
    // the line ends exactly as given, which the size list tests depend on.
    void write(const std::string& relative, const std::string& text) {
        const fs::path path = root + "/" + relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The variable belongs to the whole process, so TearDown unsets it; otherwise the choice would
    // reach the next test.
    void useLibrary(const std::string& path) { setenv("CHROMASET_MODEL_LIBRARY", path.c_str(), 1); }
    std::string resultValue() {
        return readRegValue(layout::kInstallKey, *currentUser, layout::kResultValue);
    }
    // Builds; true when the program went on (false when it ended).
    bool build() {
        // The order matters: runState->modelTree is null until loadSizeTables has run, and model()
        // dereferences it. EXPECT is used because ASSERT cannot return from a function that gives
        // a value.
        EXPECT_EQ(loadSizeTables(runState->treeRun()), StepEnd::Continue);
        return buildModelTree(runState->treeRun()) == StepEnd::Continue;
    }
    ModelTree& model() { return *runState->modelTree; }
    std::string label() { return ui.mainText(MainText::SizeLabel); }
    // A set's key is its model name followed directly by its set name, as in "AlphaGloss"; a
    // model's key is its name alone, and the top node's is "root".
    CheckState stateOf(const std::string& key) {
        return model().tree.state(model().tree.nodeByKey(key));
    }

    std::string root;
    std::unique_ptr<RegistryHive> currentUser;
    std::unique_ptr<RegistryHive> localMachine;
    TreeUi ui;
    PosixFileSystem files;
    PosixMachine machine;
    IcuTextDecoder decoder;
    DlComponentLoader components;
    // Declared last so that it is destroyed first, while the hives, front end and file system it
    // was built over still exist.
    std::unique_ptr<test::RunState> runState;
};

TEST_F(ModelTreeSteps, BuildsFromTheQelFilesWithTheInstalledSetsSelected) {
    write("dest/OutputDrivers/a.qel",
          "model\tAlpha\nset\tGloss\tIccA\tDenA\nset\tMatte\tIccB\tDenB\nset\tNone\tNo\tNo\n");
    write("dest/OutputDrivers/b.qel", "model\tBeta\nset\tShared\tShared\tDenB\n");
    // One density folder is enough to count a set as installed, and Matte and Shared both name
    // DenB, so this single folder selects both.
    fs::create_directories(root + "/dest/Density/DENB");  // found without regard to case
    ASSERT_TRUE(build());
    // Four sets are listed but three are shown: the folder "No" of the set None is in neither size
    // list.
    EXPECT_EQ(model().modelInfoCount(), 3);
    EXPECT_EQ(stateOf("AlphaGloss"), CheckState::None);
    EXPECT_EQ(stateOf("AlphaMatte"), CheckState::All);
    EXPECT_EQ(stateOf("BetaShared"), CheckState::All);
    EXPECT_EQ(stateOf("Alpha"), CheckState::Some);
    EXPECT_EQ(stateOf("root"), CheckState::Some);
    EXPECT_EQ(model().tree.nodeByKey("AlphaNone"), kNoNode);
    EXPECT_EQ(ui.shown, &model().tree);
    EXPECT_EQ(ui.treeCalls,
              (std::vector<std::string>{"busy", "pictures", "tree shown", "not busy"}));
    EXPECT_EQ(label(), "Size: 750 Bytes");  // 500 + 0 + 250
    EXPECT_TRUE(ui.freeSpace.starts_with("Space available: ")) << ui.freeSpace;
    EXPECT_FALSE(ui.doesNotFit);
    EXPECT_TRUE(ui.messages.empty());

    // Adds IccA (1000) and DenA (1) to the 750 selected: 1751 bytes, shown as 1.75 because a KB
    // here is 1000 bytes (1024 would give 1.71).
    toggleModelTreeNode(runState->treeRun(), model().tree.nodeByKey("AlphaGloss"));
    EXPECT_EQ(label(), "Size: 1.75 KB");  // IccA's first line (1000) wins over "icca=9"
    // All three sets are selected by now, so toggling the root clears them all.
    toggleModelTreeNode(runState->treeRun(), model().tree.nodeByKey("root"));
    EXPECT_EQ(label(), "Size: 0 Bytes");
    // Created after the build, to show that Reset looks at the disk again: going back to the state
    // at build time would leave AlphaGloss clear and the label at 750 Bytes.
    fs::create_directories(root + "/dest/ICCProFile/IccA");
    resetModelTree(runState->treeRun());
    EXPECT_EQ(stateOf("AlphaGloss"), CheckState::All);
    EXPECT_EQ(label(), "Size: 1.75 KB");
}

TEST_F(ModelTreeSteps, FailuresEndTheRunAsTheyShould) {
    write("dest/OutputDrivers/a.qel", "model\tAlpha\nset\tGloss\tIccA\tDenA\n");
    const struct {
        const char* name;
        // Captures by reference, so it sees the root of the folder made for its own case, not the
        // one in place when the table was built.
        std::function<void()> arrange;
        std::optional<std::string> message;  // none: the run goes on
        int shownSets;
    } cases[] = {
        {"no OutputDrivers folder", [&] { fs::remove_all(root + "/dest/OutputDrivers"); },
         "Not a valid application folder", 0},
        {"no Program folder", [&] { fs::remove_all(root + "/dest/Program"); },
         "Not a valid application folder", 0},
        {"a library that cannot be loaded", [&] { useLibrary(QELINFO_TEST_UNLOADABLE); },
         "qel info list is empty", 0},
        {"a library that is not there", [&] { useLibrary(root + "/libnothing.so"); },
         "qel info list is empty", 0},
        {"a library that finds nothing", [&] { useLibrary(QELINFO_TEST_REPORTS_ZERO); },
         "qel info list is empty", 0},
        {"no folder has a .qel file", [&] { fs::remove(root + "/dest/OutputDrivers/a.qel"); },
         "qel info list is empty", 0},
        {"a library without GetQelInfo", [&] { useLibrary(QELINFO_TEST_NO_FILL); }, std::nullopt,
         0},
        {"a fill that fails", [&] { useLibrary(QELINFO_TEST_FILL_FAILS); }, std::nullopt, 0},
        {"our library", [] {}, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a new folder, new hives and a new run, so a result value of "2" cannot
        // be left over from the case before.
        TearDown();
        SetUp();
        write("dest/OutputDrivers/a.qel", "model\tAlpha\nset\tGloss\tIccA\tDenA\n");
        // Runs after the set-up because it undoes part of it: removes a folder or file, or chooses
        // another library.
        c.arrange();
        const bool wentOn = build();
        EXPECT_EQ(wentOn, !c.message.has_value());
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, *c.message);
            EXPECT_EQ(resultValue(), "2");
            // Holds for the missing folders too: the pictures are loaded before the folders are
            // checked.
            EXPECT_EQ(ui.treeCalls.back(), "pictures");  // the busy cursor stays on
        } else {
            // A library that lacks GetQelInfo or fails to fill is no reason to end the run: the
            // tree is shown with its root and no sets.
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(model().modelInfoCount(), c.shownSets);
            EXPECT_NE(model().tree.nodeByKey("root"), kNoNode);
            EXPECT_EQ(ui.treeCalls.back(), "not busy");
        }
        // SetUp does not remake ui, so without this the next case would count this one's message
        // as well.
        ui.messages.clear();
        ui.treeCalls.clear();
    }
}

// No .qel file is written here, so a build that went on would also report an empty list; the
// single message shows that it stops at the pictures.
TEST_F(ModelTreeSteps, UnreadablePicturesStopTheRun) {
    ui.picturesLoad = false;
    EXPECT_FALSE(build());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error reading checkbox state bitmaps");
    EXPECT_EQ(ui.messages[0].title, "Error!");
}

TEST_F(ModelTreeSteps, ALibraryReportingTooManyRecordsShowsTheFirst32767) {
    useLibrary(QELINFO_TEST_OVERFILL);
    // Its ICC and density folder names fill their fields: 256 times 'C' and 'D'.
    write("source/Install/ICC/ICCData/iccsize.txt", std::string(256, 'C') + "=5\r\n");
    ASSERT_TRUE(build());
    EXPECT_EQ(model().modelInfoCount(), 32767);
    const ModelInfoRecord& last = model().modelInfoList.back();
    // The name takes up its whole field, so its length must come from the field's size and not
    // from a closing zero.
    EXPECT_EQ(last.modelName.size(), 256u);
    // Records are numbered from 0, so the last of 32,767 is 32766.
    EXPECT_EQ(last.setName.substr(0, 8), "00032766");
    EXPECT_EQ(last.ppdFileName, std::string(256, 'F'));
    EXPECT_EQ(model().tree.childCount(model().tree.nodeByKey("root")), 100);
    EXPECT_EQ(label(), "Size: 0 Bytes");
    toggleModelTreeNode(runState->treeRun(), model().tree.nodeByKey("root"));
    // A folder shared by several selected sets is counted once; adding it per set would give
    // 163,835 bytes.
    EXPECT_EQ(label(), "Size: 5 Bytes");  // one shared ICC folder
}

TEST_F(ModelTreeSteps, SizeTablesAreReadFromTheSourceAndMissingOnesStayEmpty) {
    fs::remove(root + "/source/Install/ICC/ICCData/trcsize.txt");
    write("source/Install/ICC/ICCData/iccsize.txt", "A=1\nB=2\r\nC = 3\r\n");
    EXPECT_EQ(loadSizeTables(runState->treeRun()), StepEnd::Continue);
    // Only "\r\n" ends a line, so the lone "\n" stays inside A's value and B gets no entry of its
    // own.
    EXPECT_EQ(model().iccSizeTable.sizeText("A"), std::optional<std::string_view>("1\nB=2"));
    // The line is split at "=" and nothing is trimmed: the name keeps its trailing space and the
    // value its leading one.
    EXPECT_EQ(model().iccSizeTable.sizeText("C "), std::optional<std::string_view>(" 3"));
    EXPECT_EQ(model().trcSizeTable.size(), 0u);
}

// Outside input within bounds: a line longer than 4 KiB is passed over (its name or size
// would be wrong), the lines around it count, and one message names the file.
TEST_F(ModelTreeSteps, SizeListLinesOverTheirBoundArePassedOverAndSaidSo) {
    write("source/Install/ICC/ICCData/iccsize.txt",
          "A=1\r\n" + std::string(5000, 'L') + "=9\r\nB=2\r\n");
    // The message about long lines does not end the run.
    EXPECT_EQ(loadSizeTables(runState->treeRun()), StepEnd::Continue);
    EXPECT_EQ(model().iccSizeTable.size(), 2u);
    EXPECT_EQ(model().iccSizeTable.sizeText("B"), std::optional<std::string_view>("2"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("iccsize.txt has lines longer than 4,096 bytes, which "
                                       "were passed over"),
              std::string::npos)
        << ui.messages[0].text;
}

TEST_F(ModelTreeSteps, NamesFoldAsTheFileSystemFoldsThem) {
    // Called for the ModelTree it makes; the tables themselves are not used here.
    EXPECT_EQ(loadSizeTables(runState->treeRun()), StepEnd::Continue);
    // Some literals are split because a \x escape takes every hex digit after it: \x9F followed
    // directly by E would be read as one escape. The last name is not valid UTF-8, and the empty
    // one must fold too.
    for (const char* name : {"Glossy Paper_2", "MIXED case",
                             "\xC3\x84rger STRA\xC3\x9F"
                             "E",
                             "\xE2\x84\xAA"
                             "elvin",
                             "", "\xFF\xFE bytes"}) {
        // Compared with the file system's own answer, not with fixed results, so the test holds
        // the two folds equal whatever the rule is.
        EXPECT_EQ(model().fold(name), files.foldedName(name)) << name;
    }
}

}  // namespace
}  // namespace chromaset
