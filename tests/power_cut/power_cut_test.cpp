// SPDX-License-Identifier: MIT
// Power cuts at every operation of an installation, on the in-memory fakes: a run is started,
// and at its Nth change or sync (of files or of the registry) a picture is taken of what a
// power cut would leave (only what a sync made durable; the registry as it was). For every N,
// and once more after the run's last operation, that picture must hold each destination
// folder complete or not at all, each single file whole or not at all, and the result value
// may read "1" only when everything is installed. A second run over what the cut left then
// completes the installation.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/installer.h"
#include "core/tree/model_tree_steps.h"
#include "support/memory_run.h"
#include "support/stub_model_library.h"

namespace chromaset::test {
namespace {

constexpr const char* kSource = "/src/";
constexpr const char* kTarget = "/target/";
constexpr const char* kPackage = "PKG";

// What a complete installation holds: each folder with its files, each single file.
struct Expected {
    std::map<std::string, std::map<std::string, std::string>> folders;
    std::map<std::string, std::string> files;
};

// What the picture at one cut showed.
struct Picture {
    std::unique_ptr<MemoryFileSystem> disk;
    std::string result;
};

// Chooses every set of the tree that is not chosen yet and presses Next, as a user would.
class ChoosingUi : public RecordingUi {
  public:
    Installer* installer = nullptr;
    bool loadCheckStateImages() override { return true; }
    void showModelTree(CheckTree&) override {}
    void waitForUser() override {
        const CheckTree& tree = installer->modelTree()->tree;
        for (const char* key : {"AlphaGloss", "AlphaMatte"}) {
            const NodeId node = tree.nodeByKey(key);
            if (node != kNoNode && tree.state(node) != CheckState::All) {
                static_cast<void>(installer->treeToggleRequested(node));
            }
        }
        // Next ends the run, at the cut or after it: the disk and the result value say how.
        static_cast<void>(installer->nextClicked());
    }
};

// One installation to cut: the source and target before it, the host's registry values, and
// whether the user chooses in the tree (both lists "ALL").
struct Scenario {
    std::function<void(MemoryRun&)> files;
    std::function<void(MemoryRun&)> registry;
    bool treeMode = false;
    Expected expected;
};

// A run of a scenario, with the tree's stub library and user when it needs them.
struct ScenarioRun {
    explicit ScenarioRun(const Scenario& scenario, std::unique_ptr<MemoryFileSystem> disk = {}) {
        if (disk) {
            run.files = std::move(disk);
            run.files->attach(run.power);
        } else {
            scenario.files(run);
        }
        scenario.registry(run);
        if (scenario.treeMode) {
            library.sets = {{"Alpha", "Gloss", "ModelA", "TrcA"}, {"Alpha", "Matte", "ModelB", ""}};
            library.count = 2;
            run.frontEnd = &choosing;
            run.loader = &loader;
        }
        installer = run.newInstaller(kTarget);
        choosing.installer = installer.get();
    }
    // Runs it; false when it did not end the program with "1".
    bool install() { return installer->load() == StepEnd::RunEnded && run.result() == "1"; }

    MemoryRun run;
    StubModelLibrary::State library;
    StubModelLibrary loader{library};
    ChoosingUi choosing;
    std::unique_ptr<Installer> installer;
};

// An installation source with two ICC folders, one density folder, the three colour-space
// folders, two XML descriptions and a PPD folder; the target application's folder.
void sourceAndTarget(MemoryRun& run) {
    run.makeSource(kSource);
    const std::string icc = std::string(kSource) + "ICCProfile/";
    run.files->addFile(icc + "ModelA/a1.icc", "a1");
    run.files->addFile(icc + "ModelA/a2.icc", "a2");
    run.files->addFile(icc + "ModelB/b1.icc", "b1");
    for (const char* space : {"RGB", "CMYK", "Gray"}) {
        run.files->addFile(icc + space + "/" + space + ".icc", space);
    }
    run.files->addFile(std::string(kSource) + "density/TrcA/t1.trc", "t1");
    run.files->addFile(std::string(kSource) + "XML Descriptions/x1.xml", "x1");
    run.files->addFile(std::string(kSource) + "XML Descriptions/x2.xml", "x2");
    run.files->addFile(std::string(kSource) + "install/PPDFolder/English/pkg/p.ppd", "ppd");
    run.files->addFile(std::string(kSource) + "Install/ICC/ICCData/iccsize.txt",
                       "ModelA=1\r\nModelB=1\r\n");
    run.files->addFolder(std::string(kTarget) + "OutputDrivers");
    run.files->addFolder(std::string(kTarget) + "Program");
    run.files->addFolder("/cwd");
}

// The host's values: installer mode, the launch mode given, the package's lists.
void hostValues(MemoryRun& run, const char* launchMode, const std::vector<std::string>& icc,
                const std::vector<std::string>& trc, const char* ppdFolder = "pkg") {
    run.setInstallValue(layout::kLaunchModeValue, launchMode);
    run.setInstallValue(layout::kSourcePathValue, kSource);
    run.setInstallValue(layout::kPackageIdValue, kPackage);
    run.setInstallValue(layout::kLanguageValue, "English");
    run.setInstallValue(layout::kResultValue, "2");
    run.hives.currentUser.putText(layout::packageInstallKey(kPackage), layout::kPpdFolderValue,
                                  ppdFolder);
    run.setList(kPackage, layout::kIccListName, icc);
    run.setList(kPackage, layout::kTrcListName, trc);
    run.setList(kPackage, layout::kXmlListName, {"x1.xml", "x2.xml"});
}

// The colour-space folders and the XML descriptions every installation ends with.
Expected alwaysInstalled() {
    Expected expected;
    for (const char* space : {"RGB", "CMYK", "Gray"}) {
        expected.folders[std::string(kTarget) + "ICCProFile/" + space] = {
            {std::string(space) + ".icc", space}};
    }
    expected.files[std::string(kTarget) + "XML Descriptions/x1.xml"] = "x1";
    expected.files[std::string(kTarget) + "XML Descriptions/x2.xml"] = "x2";
    return expected;
}

// The profile folders of ModelA, ModelB and TrcA besides.
Expected withProfiles(Expected expected) {
    const std::string icc = std::string(kTarget) + "ICCProFile/";
    expected.folders[icc + "ModelA"] = {{"a1.icc", "a1"}, {"a2.icc", "a2"}};
    expected.folders[icc + "ModelB"] = {{"b1.icc", "b1"}};
    expected.folders[std::string(kTarget) + "Density/TrcA"] = {{"t1.trc", "t1"}};
    return expected;
}

class PowerCutTest : public ::testing::Test {
  protected:
    // Checks one picture; `where` names the cut. True when the installation is complete in it.
    static bool check(const Picture& picture, const Expected& expected, const std::string& where) {
        SCOPED_TRACE(where);
        bool complete = true;
        for (const auto& [folder, files] : expected.folders) {
            if (picture.disk->kindOf(folder) == EntryKind::missing) {
                complete = false;
                continue;
            }
            std::map<std::string, std::string> found;
            for (const std::string& name : picture.disk->listNames(folder)) {
                found[name] = picture.disk->contentOf(folder + "/" + name).value_or("<folder>");
            }
            EXPECT_EQ(found, files) << folder << " is there but not complete";
        }
        for (const auto& [file, content] : expected.files) {
            const std::optional<std::string> found = picture.disk->contentOf(file);
            if (!found) {
                complete = false;
                continue;
            }
            EXPECT_EQ(*found, content) << file << " is there but not whole";
        }
        if (picture.result == "1") {
            EXPECT_TRUE(complete) << "the result value reads 1 for an incomplete installation";
        }
        return complete;
    }

    // A second run over what the cut left completes the installation, durably, and leaves no
    // staging entry.
    static void rerun(const Scenario& scenario, std::unique_ptr<MemoryFileSystem> disk,
                      const std::string& where) {
        SCOPED_TRACE(where + ", run again");
        ScenarioRun again(scenario, std::move(disk));
        EXPECT_TRUE(again.install());
        const Picture after{again.run.files->durableImage(), again.run.result()};
        EXPECT_TRUE(check(after, scenario.expected, where + ", run again"));
        for (const std::string& entry : again.run.files->entriesBelow(kTarget)) {
            EXPECT_EQ(entry.find(".chromaset"), std::string::npos) << entry;
        }
    }

    // Cuts the scenario's run at every operation in turn, then after its end.
    static void sweep(const Scenario& scenario) {
        uint64_t cut = 1;
        for (;; ++cut) {
            ScenarioRun first(scenario);
            std::optional<Picture> picture;
            first.run.power.cutAt(cut, [&] {
                picture = Picture{first.run.files->durableImage(), first.run.result()};
            });
            ASSERT_TRUE(first.install()) << "without a cut the run completes";
            if (!picture) {
                // Past the last operation: the cut comes after the run has ended.
                const Picture atEnd{first.run.files->durableImage(), first.run.result()};
                EXPECT_TRUE(check(atEnd, scenario.expected, "cut after the run"));
                break;
            }
            const std::string where = "cut at operation " + std::to_string(cut);
            check(*picture, scenario.expected, where);
            rerun(scenario, std::move(picture->disk), where);
            if (HasFailure()) return;  // one cut's failures are enough to read
        }
        EXPECT_GT(cut, 10u) << "the run makes fewer changes than expected: the sweep shows little";
    }
};

// Copy by the lists: ICC, density, PPD, then the colour spaces; the XML descriptions at
// start-up.
TEST_F(PowerCutTest, AListedInstall) {
    Expected expected = withProfiles(alwaysInstalled());
    expected.files[std::string(kTarget) + "PPD/p.ppd"] = "ppd";
    sweep({sourceAndTarget,
           [](MemoryRun& run) {
               hostValues(run, "2", {"ModelA", "ModelB"}, {"TrcA"});
           },
           false, expected});
}

// Every folder is installed already and the package has no PPD folder: the run copies the
// two XML descriptions alone and commits no staged entry, so nothing else makes them durable
// before the result says "1".
TEST_F(PowerCutTest, AnInstallOfTheXmlDescriptionsAlone) {
    const Expected expected = withProfiles(alwaysInstalled());
    sweep({[&](MemoryRun& run) {
               sourceAndTarget(run);
               for (const auto& [folder, files] : expected.folders) {
                   for (const auto& [name, content] : files) {
                       run.files->addFile(folder + "/" + name, content);
                   }
               }
           },
           [](MemoryRun& run) {
               hostValues(run, "2", {"ModelA", "ModelB"}, {"TrcA"}, "none");
           },
           false, expected});
}

// Copy by the selection: both lists "ALL", the user chooses both sets in the tree.
TEST_F(PowerCutTest, AnInstallOfTheSetsChosenInTheTree) {
    sweep({sourceAndTarget, [](MemoryRun& run) { hostValues(run, "2", {"ALL"}, {"ALL"}); }, true,
           withProfiles(alwaysInstalled())});
}

// The selection registered as the package's lists (launch mode "1"): no profile folder is
// copied, the colour spaces and the XML descriptions are.
TEST_F(PowerCutTest, ARegistrationOfTheSetsChosenInTheTree) {
    sweep({sourceAndTarget, [](MemoryRun& run) { hostValues(run, "1", {"ALL"}, {"ALL"}); }, true,
           alwaysInstalled()});
}

}  // namespace
}  // namespace chromaset::test
