// SPDX-License-Identifier: MIT
// Power cuts at every operation of an installation, on the in-memory fakes: a run is started,
// and at its Nth change or sync (of files or of the registry) a picture is taken of what a
// power cut would leave (only what a sync made durable; the registry as it was). For every N,
// and once more after the run's last operation, that picture must hold each destination
// folder complete or not at all, each single file whole or not at all, and the result value
// may read "1" only when everything is installed. A second run over what the cut left then
// completes the installation.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/memory_run.h"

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

class PowerCutTest : public ::testing::Test {
  protected:
    // An installation source with two listed ICC folders, one density folder, the three
    // colour-space folders, two listed XML descriptions and a PPD folder, and a host's
    // registry that asks for them in installer mode.
    void setUpListedInstall(MemoryRun& run) {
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
        run.files->addFolder(kTarget);
        run.files->addFolder("/cwd");

        run.setInstallValue(layout::kLaunchModeValue, "2");
        run.setInstallValue(layout::kSourcePathValue, kSource);
        run.setInstallValue(layout::kPackageIdValue, kPackage);
        run.setInstallValue(layout::kLanguageValue, "English");
        run.hives.currentUser.putText(layout::packageInstallKey(kPackage), layout::kPpdFolderValue,
                                      "pkg");
        run.setList(kPackage, layout::kIccListName, {"ModelA", "ModelB"});
        run.setList(kPackage, layout::kTrcListName, {"TrcA"});
        run.setList(kPackage, layout::kXmlListName, {"x1.xml", "x2.xml"});
        run.setInstallValue(layout::kResultValue, "2");
    }

    Expected listedInstall() const {
        Expected expected;
        const std::string icc = std::string(kTarget) + "ICCProFile/";
        expected.folders[icc + "ModelA"] = {{"a1.icc", "a1"}, {"a2.icc", "a2"}};
        expected.folders[icc + "ModelB"] = {{"b1.icc", "b1"}};
        for (const char* space : {"RGB", "CMYK", "Gray"}) {
            expected.folders[icc + space] = {{std::string(space) + ".icc", space}};
        }
        expected.folders[std::string(kTarget) + "Density/TrcA"] = {{"t1.trc", "t1"}};
        expected.files[std::string(kTarget) + "XML Descriptions/x1.xml"] = "x1";
        expected.files[std::string(kTarget) + "XML Descriptions/x2.xml"] = "x2";
        expected.files[std::string(kTarget) + "PPD/p.ppd"] = "ppd";
        return expected;
    }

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

    // A second run over what the cut left, with the registry as the first run left it: it
    // completes the installation and leaves no staging entry.
    static void rerun(std::unique_ptr<MemoryFileSystem> disk, MemoryRun& first,
                      const Expected& expected, const std::string& where) {
        SCOPED_TRACE(where + ", run again");
        MemoryRun again;
        again.files = std::move(disk);
        for (const std::string_view name : {layout::kLaunchModeValue, layout::kSourcePathValue,
                                            layout::kPackageIdValue, layout::kLanguageValue}) {
            const auto value = first.hives.currentUser.get(layout::kInstallKeyNoSlash, name);
            ASSERT_TRUE(value);
            again.hives.currentUser.put(layout::kInstallKeyNoSlash, name, value->first,
                                        value->second);
        }
        const auto ppdFolder = first.hives.currentUser.get(layout::packageInstallKey(kPackage),
                                                           layout::kPpdFolderValue);
        ASSERT_TRUE(ppdFolder);
        again.hives.currentUser.put(layout::packageInstallKey(kPackage), layout::kPpdFolderValue,
                                    ppdFolder->first, ppdFolder->second);
        again.setList(kPackage, layout::kIccListName, {"ModelA", "ModelB"});
        again.setList(kPackage, layout::kTrcListName, {"TrcA"});
        again.setList(kPackage, layout::kXmlListName, {"x1.xml", "x2.xml"});
        auto session = again.session(kTarget);
        EXPECT_TRUE(again.runStartup(*session));
        EXPECT_EQ(again.result(), "1");
        const Picture after{again.files->durableImage(), again.result()};
        EXPECT_TRUE(check(after, expected, where + ", run again"));
        for (const std::string& entry : again.files->entriesBelow(kTarget)) {
            EXPECT_EQ(entry.find(".chromaset"), std::string::npos) << entry;
        }
    }

    // Cuts the run that `setUp` prepares at every operation in turn, then after its end.
    template <typename SetUp>
    void sweep(SetUp setUp, const Expected& expected) {
        uint64_t cut = 1;
        for (;; ++cut) {
            MemoryRun run;
            setUp(run);
            std::optional<Picture> picture;
            run.power.cutAt(cut, [&] {
                picture = Picture{run.files->durableImage(), run.result()};
            });
            auto session = run.session(kTarget);
            ASSERT_TRUE(run.runStartup(*session));
            ASSERT_EQ(run.result(), "1") << "without a cut the run completes";
            if (!picture) {
                // Past the last operation: the cut comes after the run has ended.
                const Picture atEnd{run.files->durableImage(), run.result()};
                EXPECT_TRUE(check(atEnd, expected, "cut after the run"));
                break;
            }
            const std::string where = "cut at operation " + std::to_string(cut);
            check(*picture, expected, where);
            rerun(std::move(picture->disk), run, expected, where);
            if (HasFailure()) return;  // one cut's failures are enough to read
        }
        EXPECT_GT(cut, 10u) << "the run makes fewer changes than expected: the sweep shows little";
    }
};

TEST_F(PowerCutTest, AtEveryOperationOfAListedInstallWhatIsLeftIsWholeOrAbsent) {
    sweep([&](MemoryRun& run) { setUpListedInstall(run); }, listedInstall());
}

// Every folder is installed already and the package has no PPD folder: the run copies the
// two XML descriptions alone and commits no staged entry, so nothing else makes them durable
// before the result says "1".
TEST_F(PowerCutTest, AnInstallOfTheXmlDescriptionsAloneIsDurableBeforeItsResult) {
    Expected expected = listedInstall();
    expected.files.erase(std::string(kTarget) + "PPD/p.ppd");
    sweep(
        [&](MemoryRun& run) {
            setUpListedInstall(run);
            run.hives.currentUser.putText(layout::packageInstallKey(kPackage),
                                          layout::kPpdFolderValue, "none");
            for (const auto& [folder, files] : expected.folders) {
                for (const auto& [name, content] : files) {
                    run.files->addFile(folder + "/" + name, content);
                }
            }
        },
        expected);
}

}  // namespace
}  // namespace chromaset::test
