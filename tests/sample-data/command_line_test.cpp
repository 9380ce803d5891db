// SPDX-License-Identifier: MIT
// The generator's command line: help, refused options, and the same bytes for a seed.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "test_support.h"

namespace sample_test {
namespace {

// Runs the sample-data tool through runTool and judges it by exit code, printed text and the files
// left behind. A table of argument lists covers help and refusals. The later test generates three
// trees and compares them through snapshot, which keeps relative paths and bytes, so where a tree
// lies makes no difference to the comparison.
TEST(SampleDataCommandLine, HelpAndRefusedOptions) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{"--source", "s", "--target", "t", "--bogus"}, 2},
        {{"--source", "s"}, 2},
        {{"--source", "s", "--target", "t", "--size-mb", "abc"}, 2},
        {{"--source", "s", "--target", "t", "--size-mb", "0"}, 2},
        {{"--source", "s", "--target", "t", "--models", "1001"}, 2},
        {{"--source", "s", "--target", "t", "--seed"}, 2},
        {{"--source", "s", "--target", "t", "--package-id", "A\\B"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        // A new folder for each case, so that an "s" left by one case cannot fail the next.
        TempFolder dir;
        const RunResult run = runTool(c.args, dir.folder());
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.exitCode == 0) {
            EXPECT_EQ(run.out.rfind("Usage: chromaset-sample-data", 0), 0u) << run.out;
            EXPECT_EQ(run.err, "");
        } else {
            // One line on standard error, nothing written.
            EXPECT_EQ(run.err.rfind("chromaset-sample-data: ", 0), 0u) << run.err;
            // The first line break must also be the last character. On empty text both sides would
            // be npos, so the prefix check above is what rejects silence.
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_FALSE(fs::exists(dir.folder() / "s"));
        }
    }
}

// Every file below `root`, by relative path, with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        // Folders get a marker, so a missing empty folder counts as a difference too.
        files[name] = entry.is_regular_file() ? readBytes(entry.path()) : "<folder>";
    }
    return files;
}

TEST(SampleDataCommandLine, SameSeedSameBytesOtherSeedOtherModels) {
    TempFolder dir;
    for (const char* run : {"a", "b", "c"}) {
        const std::string seed = std::string(run) == "c" ? "43" : "42";
        const RunResult result =
            runTool({"--source", (dir.folder() / run / "source").string(), "--target",
                     (dir.folder() / run / "target").string(), "--size-mb", "2", "--seed", seed},
                    dir.folder());
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    const auto a = snapshot(dir.folder() / "a");
    // Two empty trees would compare equal, so the number of entries is checked first.
    EXPECT_GT(a.size(), 50u);
    // Compared as a bool so that a failure does not print megabytes of file content. The runs
    // wrote to different paths, so an output path stored in a file would fail here.
    EXPECT_TRUE(a == snapshot(dir.folder() / "b"));
    const auto models = [&](const char* run) {
        std::set<std::string> names;
        for (const auto& e :
             fs::directory_iterator(dir.folder() / run / "target" / "OutputDrivers")) {
            names.insert(e.path().filename().string());
        }
        return names;
    };
    EXPECT_NE(models("a"), models("c"));
}

}  // namespace
}  // namespace sample_test
