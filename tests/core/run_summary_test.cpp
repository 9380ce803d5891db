// SPDX-License-Identifier: MIT
// The dry run's registry view over a real hive, and the report's JSON text.
#include "core/install/run_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_installer.h"
#include "core/util/registry/dry_run_hive.h"
#include "core/util/registry/registry_util.h"
#include "platform/registry/sqlite_hive.h"
#include "support/memory_run.h"
#include "support/temp_folder.h"

namespace chromaset::test {
namespace {

// Checks a dry run from the registry layer up to the printed report. DryRunHive is laid over a
// real SQLite hive: writes stay in the layer and are told to a callback, while reads see the layer
// first and the real hive behind it. A whole installation then runs on in-memory fakes with dryRun
// set and must leave files and hive as they were. The last tests cover how RunSummary gathers
// registry changes and how runReportJson turns a report into text.
struct Write {
    std::string key, name, data;
    bool deleted;
};

class DryRunHiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The starting values go into the real hive before the dry one is built, so they never
        // show up in writes.
        real = openSqliteHive(folder / "hkcu.sqlite");
        // The callback gets this name as the first part of each key, as in HKCU\Software.
        real->setRootName("HKCU");
        ASSERT_EQ(writeRegValue("Software\\Corvane\\Install", *real, "PackageID", "OLD"), 0);
        ASSERT_EQ(writeRegValue("Software\\Corvane\\Install\\B", *real, "x", "1"), 0);
        dry = std::make_unique<DryRunHive>(
            *real, [this](const std::string& key, const std::string& name, const std::string& data,
                          bool deleted) {
                writes.push_back({key, name, data, deleted});
            });
    }
    // Asks for index 0, 1, 2 and so on until the hive reports anything but success. A key that
    // cannot be opened gives an empty list, the same as a key without subkeys.
    std::vector<std::string> subKeys(RegistryHive& hive, const std::string& path) {
        std::unique_ptr<RegistryKey> key;
        std::vector<std::string> names;
        if (hive.openKey(path, kKeyReadWriteAccess, key) != kRegSuccess) return names;
        std::string name;
        for (uint32_t i = 0; key->enumSubKey(i, name) == kRegSuccess; ++i) {
            names.push_back(name);
            name.clear();
        }
        return names;
    }

    TempFolder folder;
    // The dry hive holds a reference to the real one. Members are destroyed in reverse order, so
    // it must be declared after real, and real after the folder that holds its file.
    std::unique_ptr<RegistryHive> real;
    std::unique_ptr<DryRunHive> dry;
    std::vector<Write> writes;
};

TEST_F(DryRunHiveTest, WritesAreSeenThroughItAndNeverReachTheHive) {
    const std::string install = "Software\\Corvane\\Install";
    ASSERT_EQ(writeRegValue(install, *dry, "PackageID", "NEW"), 0);
    ASSERT_EQ(writeRegValue(install + "\\A\\Install\\", *dry, "NUM", "2"), 0);
    // Names the same key as the line before, in other letter case and without the closing
    // backslash. Both values must then be found under one spelling, and A must be listed once.
    ASSERT_EQ(writeRegValue(install + "\\a\\install", *dry, "1", "Gloss"), 0);
    deleteRegValue(install + "\\B", *dry, "X");

    // The run sees its own writes, in any letter case, and the real values beside them.
    EXPECT_EQ(readRegValue(install, *dry, "packageid"), "NEW");
    EXPECT_EQ(readRegValue(install + "\\A\\Install", *dry, "NUM"), "2");
    EXPECT_EQ(readRegValue(install + "\\A\\Install", *dry, "1"), "Gloss");
    // readRegValue answers "-1" for a missing value. The deletion asked for "X" and has to hide
    // the stored "x".
    EXPECT_EQ(readRegValue(install + "\\B", *dry, "x"), "-1");
    // A exists only in the dry layer and B only in the real hive; the listing merges them.
    EXPECT_EQ(subKeys(*dry, install), (std::vector<std::string>{"A", "B"}));
    // The hive holds what it held.
    EXPECT_EQ(readRegValue(install, *real, "PackageID"), "OLD");
    EXPECT_EQ(readRegValue(install + "\\B", *real, "x"), "1");
    EXPECT_EQ(subKeys(*real, install), (std::vector<std::string>{"B"}));
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(real->openKey(install + "\\A", kKeyReadWriteAccess, key), kRegNotFound);
    // Each write was heard, with the root's name, as text.
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0].key, "HKCU\\Software\\Corvane\\Install");
    EXPECT_EQ(writes[0].data, "NEW");
    // The key was written with a closing backslash and is reported without it.
    EXPECT_EQ(writes[1].key, "HKCU\\Software\\Corvane\\Install\\A\\Install");
    EXPECT_TRUE(writes[3].deleted);
    // What it cannot hold back it refuses.
    EXPECT_EQ(dry->deleteKeyTree(install + "\\B"), kRegAccessDenied);
    EXPECT_EQ(readRegValue(install + "\\B", *real, "x"), "1");
}

// A dry run of a whole installation on the in-memory fakes: the plan comes out in the
// summary, and neither the file system nor the hive sees a change or even an attempt at one
// (a refused change would be a warning).
TEST(DryRunOnFakes, ThePlanIsReportedAndNothingIsChangedOrTried) {
    MemoryRun run;
    run.makeSource("/src/");
    run.files->addFile("/src/ICCProfile/ModelA/a.icc", "aaaa");
    run.files->addFile("/src/ICCProfile/ModelB/b.icc", "b");
    run.files->addFile("/src/ICCProfile/RGB/RGB.icc", "rgb");
    // ModelB is already at the destination, so the plan must list it as skipped, not installed.
    run.files->addFile("/target/ICCProFile/ModelB/b.icc", "installed");
    run.setInstallValue(layout::kLaunchModeValue, "2");
    run.setInstallValue(layout::kSourcePathValue, "/src/");
    run.setInstallValue(layout::kPackageIdValue, "PKG");
    run.setInstallValue(layout::kLanguageValue, "English");
    // RGB is not in the list, yet the plan below installs it along with ModelA.
    run.setList("PKG", layout::kIccListName, {"ModelA", "ModelB"});
    run.setList("PKG", layout::kTrcListName, {});
    // Counted after the set-up, so that changes made by preparing the files are left out.
    const size_t changesBefore = run.files->made().size();
    RunSummaryData summary;
    RunContext context{run.hives.registry(), run.components, "/target",  "/cwd",
                       *run.files,           run.decoder,    run.machine};
    context.dryRun = true;
    context.summary = &summary;
    RecordingUi ui;
    // The event callback does nothing: the run has to finish without any user action.
    EXPECT_EQ(runInstaller(context, ui, [](UiEvents&) {}), 0);
    EXPECT_EQ(run.files->made().size(), changesBefore);
    // Not even the result value reaches the hive, although the run returns 0.
    EXPECT_EQ(run.result(), "");
    EXPECT_FALSE(run.hives.currentUser.get("Software\\Corvane\\Install\\PKG", "destPath"));
    // The streamed text is evaluated only when the expectation fails, so warnings[0] is not read
    // from an empty vector.
    EXPECT_TRUE(summary.warnings.empty()) << summary.warnings[0];
    ASSERT_EQ(summary.installed.size(), 2u);
    EXPECT_EQ(summary.installed[0].path, "/target/ICCProFile/ModelA");
    EXPECT_EQ(summary.installed[0].bytes, 4u);
    EXPECT_EQ(summary.installed[1].path, "/target/ICCProFile/RGB");
    ASSERT_EQ(summary.skipped.size(), 1u);
    EXPECT_EQ(summary.skipped[0].path, "/target/ICCProFile/ModelB");
    // ModelA's file and RGB's, each taking a whole block at the destination.
    EXPECT_EQ(summary.bytesNeeded, 8192u);
}

TEST(RunSummaryTest, AValueWrittenAgainIsListedOnceWithItsLastData) {
    RunSummary summary;
    summary.registryChange({"HKCU\\K", "ICCInstallerRetValue", "2", false});
    summary.registryChange({"HKCU\\K", "destPath", "/t/", false});
    summary.registryChange({"HKCU\\K", "ICCInstallerRetValue", "1", false});
    const RunSummaryData data = summary.snapshot();
    // The second write of the result replaces the data in its first place, so "1" stands at index
    // 0 and destPath stays behind it.
    ASSERT_EQ(data.registry.size(), 2u);
    EXPECT_EQ(data.registry[0].data, "1");
}

TEST(RunReportJsonTest, TextsAreEscapedAndBytesThatAreNotUtf8Replaced) {
    // Each bad byte becomes its own U+FFFD: the cut sequence E6 97 gives two, and so does the
    // overlong C0 AF. The literals are split before the letter e because a hex escape takes every
    // hex digit that follows it.
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a \"q\" \\ b", "\"a \\\"q\\\" \\\\ b\""},
        {"line\nnext\ttab\x01", "\"line\\nnext\\ttab\\u0001\""},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE6\x97\xA5",
         "\"Gr\xC3\xBC\xC3\x9F"
         "e \xE6\x97\xA5\""},
        {"bad \xFC end", "\"bad \xEF\xBF\xBD end\""},
        {"cut \xE6\x97", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        RunReport report;
        report.commandLine = c.text;
        const std::string json = runReportJson(report);
        // The name before and the comma after pin the whole value, so stray text behind the
        // closing quote would not match.
        EXPECT_NE(json.find("\"commandLine\": " + c.json + ","), std::string::npos)
            << c.text << "\n"
            << json;
    }
}

TEST(RunReportJsonTest, EveryFieldIsThereForAnEmptyRun) {
    RunReport report;
    const std::string json = runReportJson(report);
    // An untouched report already reads as a failure, with exit status 2. Texts not yet known are
    // null, while lists are written as empty arrays rather than left out.
    for (const char* field :
         {"\"schema\": 1", "\"dryRun\": false", "\"outcome\": \"\"", "\"exitStatus\": 2",
          "\"message\": null", "\"source\": null", "\"destination\": null", "\"installed\": []",
          "\"replaced\": []", "\"skipped\": []", "\"registry\": []",
          "\"bytes\": {\"copied\": 0, \"needed\": 0, \"free\": null}", "\"warnings\": []"}) {
        EXPECT_NE(json.find(field), std::string::npos) << field << "\n" << json;
    }
}

}  // namespace
}  // namespace chromaset::test
