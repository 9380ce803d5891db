// SPDX-License-Identifier: MIT
// A destination folder that the user may not enter is not an installed one, on the real disk
// with our model library: the set whose ICC folder it is starts unselected. Root enters every
// folder, so as root the check runs in a child process that has become the user "nobody";
// where that cannot be done the test is skipped.
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/startup/program_end.h"
#include "core/tree/model_tree_steps.h"
#include "platform/components/dl_component_loader.h"
#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_machine.h"
#include "platform/text/icu_text_decoder.h"
#include "support/memory_registry.h"
#include "support/recording_ui.h"
#include "support/run_state.h"

namespace chromaset {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr int kSkipped = 77;

class TreeUi : public test::RecordingUi {
  public:
    bool loadCheckStateImages() override { return true; }
    void showModelTree(CheckTree&) override {}
};

// Builds the tree over `root`; 0 when the set in the folder that cannot be entered starts
// unselected and the other one selected, 1 otherwise (what was found on standard error).
int checkTree(const std::string& root) {
    test::MemoryRegistry hives;
    TreeUi ui;
    PosixFileSystem files;
    PosixMachine machine;
    IcuTextDecoder decoder;
    DlComponentLoader components;
    test::RunState runState(Services{hives.registry(), ui, files, decoder, components, machine});
    runState.source.root = root + "/source/";
    runState.destination.root = root + "/dest/";
    runState.language.texts.rootNodeText = "Printers";
    if (loadSizeTables(runState.treeRun()) != StepEnd::Continue ||
        buildModelTree(runState.treeRun()) != StepEnd::Continue) {
        std::fprintf(stderr, "the tree was not built\n");
        return 1;
    }
    CheckTree& tree = runState.modelTree->tree;
    const CheckState closed = tree.state(tree.nodeByKey("AlphaClosed"));
    const CheckState open = tree.state(tree.nodeByKey("AlphaOpen"));
    if (closed == CheckState::None && open == CheckState::All) return 0;
    const std::string closedKey(pictureKeyOf(closed));
    const std::string openKey(pictureKeyOf(open));
    std::fprintf(stderr, "AlphaClosed is %s, AlphaOpen is %s\n", closedKey.c_str(),
                 openKey.c_str());
    return 1;
}

TEST(UnenterableFolder, IsNotCountedAsAnInstalledSet) {
    std::string pattern = (fs::temp_directory_path() / "chromaset-enter-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string root = pattern;
    const auto write = [&](const std::string& relative, const std::string& text) {
        fs::create_directories(fs::path(root + "/" + relative).parent_path());
        std::ofstream(root + "/" + relative, std::ios::binary) << text;
    };
    write("dest/OutputDrivers/a.qel",
          "model\tAlpha\nset\tClosed\tIccClosed\tDenNone\nset\tOpen\tIccOpen\tDenNone\n");
    write("source/Install/ICC/ICCData/iccsize.txt", "IccClosed=1\r\nIccOpen=1\r\n");
    fs::create_directories(root + "/dest/Program");
    fs::create_directories(root + "/dest/ICCProFile/IccOpen");
    fs::create_directories(root + "/dest/ICCProFile/IccClosed");
    // Everything readable by every user, but the one folder enterable by nobody at all.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    }
    fs::permissions(root, fs::perms(0755));
    fs::permissions(root + "/dest/ICCProFile/IccClosed", fs::perms(0644));
    setenv("CHROMASET_MODEL_LIBRARY", QELINFO_LIBRARY, 1);

    int outcome = 0;
    if (geteuid() != 0) {
        outcome = checkTree(root);
    } else {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
                access(QELINFO_LIBRARY, R_OK) != 0) {
                _exit(kSkipped);
            }
            _exit(checkTree(root));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        outcome = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    unsetenv("CHROMASET_MODEL_LIBRARY");
    fs::permissions(root + "/dest/ICCProFile/IccClosed", fs::perms(0755));
    fs::remove_all(root);
    if (outcome == kSkipped) GTEST_SKIP() << "no user without the right to enter the folder";
    EXPECT_EQ(outcome, 0) << "the folder that cannot be entered counted as installed";
}

}  // namespace
}  // namespace chromaset
