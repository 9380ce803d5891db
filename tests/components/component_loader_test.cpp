// SPDX-License-Identifier: MIT
// The POSIX component loader against real shared libraries built for the test: one that has
// everything, one that lacks a function, one whose functions give nothing, and a path where
// no library is.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "core/util/text/event_log.h"
#include "platform/components/dl_component_loader.h"
#include "support/temp_folder.h"

namespace chromaset {
namespace {

using AnswerFunction = int (*)();
using NameFunction = const char* (*)();

// Loads small test libraries through DlComponentLoader and checks the functions handed out, the
// error text, the event log and whether the library is closed again. The first fixture gives the
// load tests a log in a temporary folder, which logLines reads back. The second covers how
// componentPath chooses between the override variable, the program's folder and the installed
// folder.
const std::vector<std::string> kBothFunctions = {"component_answer", "component_name"};

// Lines of the event log written while a test runs.
class ComponentLoaderTest : public ::testing::Test {
  protected:
    // A fatal failure here skips the test body, so no test runs without its log.
    void SetUp() override { ASSERT_TRUE(openEventLog(temp / "run.log")); }
    void TearDown() override { openEventLog(""); }

    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        const std::string text = test::readFile(temp / "run.log");
        size_t start = 0;
        // Only text ended by a newline counts as a line: "a\nb" gives just "a".
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }

    test::TempFolder temp;
    DlComponentLoader loader;
};

TEST_F(ComponentLoaderTest, LoadsEveryFunctionAskedForAndClosesTheLibraryWithTheObject) {
    std::unique_ptr<ComponentLibrary> library = loader.load(COMPLETE_COMPONENT, kBothFunctions);
    ASSERT_NE(library, nullptr) << loader.lastError();
    auto answer = reinterpret_cast<AnswerFunction>(library->function("component_answer"));
    auto name = reinterpret_cast<NameFunction>(library->function("component_name"));
    ASSERT_NE(answer, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_STREQ(name(), "complete");
    // The library object answers null for a name that was not in the list given to load.
    EXPECT_EQ(library->function("component_other"), nullptr);  // not asked for
    EXPECT_TRUE(logLines().empty());

    library.reset();
    // RTLD_NOLOAD gives a handle only for a library that is already loaded, so null shows that the
    // reset closed the last reference.
    EXPECT_EQ(dlopen(COMPLETE_COMPONENT, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// The library does have component_name, as the test above shows, so null here comes from the list
// of names and not from the library.
TEST_F(ComponentLoaderTest, FunctionNotAskedForIsNotLookedUp) {
    std::unique_ptr<ComponentLibrary> library =
        loader.load(COMPLETE_COMPONENT, {"component_answer"});
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->function("component_name"), nullptr);
}

struct FailureCase {
    const char* name;
    std::string path;
    std::string logged;  // a part of the one log line
};

// Inherits the log and the loader, so each case starts with an empty log of its own.
class ComponentLoadFailure : public ComponentLoaderTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ComponentLoadFailure, GivesNothingAndLogsOneLine) {
    const FailureCase& c = GetParam();
    EXPECT_EQ(loader.load(c.path, kBothFunctions), nullptr);
    const std::vector<std::string> lines = logLines();
    // Fatal, because the checks below index the first line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.path), std::string::npos) << lines[0];
    EXPECT_NE(loader.lastError().find(c.logged), std::string::npos);
    // A failed load leaves nothing open.
    EXPECT_EQ(dlopen(c.path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores. The missing function case opens its library before it fails, so that one also tests
// closing; the source file exists but is no library and fails like an absent path.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentLoadFailure,
    ::testing::Values(FailureCase{"missing_function", MISSING_FUNCTION_COMPONENT,
                                  "lacks the function component_name"},
                      FailureCase{"not_there", "/nonexistent/libquorvel.so", "cannot load"},
                      FailureCase{"not_a_library", __FILE__, "cannot load"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentLoaderTest, FunctionsThatGiveNothingStillLoad) {
    // Whether nothing counts as a failed call is the caller's decision; the loader only
    // promises that the functions are there.
    std::unique_ptr<ComponentLibrary> library =
        loader.load(RETURNS_NOTHING_COMPONENT, kBothFunctions);
    ASSERT_NE(library, nullptr);
    // The zero and the null come from calling the functions; the function pointers themselves are
    // valid.
    EXPECT_EQ(reinterpret_cast<AnswerFunction>(library->function("component_answer"))(), 0);
    EXPECT_EQ(reinterpret_cast<NameFunction>(library->function("component_name"))(), nullptr);
}

class ComponentPathTest : public ::testing::Test {
  protected:
    // The environment belongs to the whole process, so a variable left set would reach the next
    // test.
    void TearDown() override { unsetenv("CHROMASET_TEST_COMPONENT"); }
    test::TempFolder temp;
};

TEST_F(ComponentPathTest, ProgramFolderNeverTheCurrentFolder) {
    const std::string folder = programFolder();
    ASSERT_FALSE(folder.empty());
    // Ties the folder to the running program: this test's own executable must lie in it.
    EXPECT_TRUE(std::filesystem::exists(folder + "/component_loader_tests"));
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(temp.path());
    // A decoy with the wanted name in the current folder; a search that looked there would return
    // it.
    test::writeFile(temp / "libquorvel.so", "not ours");
    const std::string path =
        DlComponentLoader().componentPath("libquorvel.so", "CHROMASET_TEST_COMPONENT");
    // Restored before the check, so later tests do not start in the temporary folder.
    std::filesystem::current_path(before);
    EXPECT_EQ(path, folder + "/libquorvel.so");
}

TEST_F(ComponentPathTest, OverrideVariableWinsWhenSetAndNotEmpty) {
    setenv("CHROMASET_TEST_COMPONENT", "/opt/vendor/libquorvel.so", 1);
    EXPECT_EQ(DlComponentLoader().componentPath("libquorvel.so", "CHROMASET_TEST_COMPONENT"),
              "/opt/vendor/libquorvel.so");
    // An empty value counts as not set, and the choice falls back to the program's folder.
    setenv("CHROMASET_TEST_COMPONENT", "", 1);
    EXPECT_EQ(DlComponentLoader().componentPath("libquorvel.so", "CHROMASET_TEST_COMPONENT"),
              programFolder() + "/libquorvel.so");
}

TEST_F(ComponentPathTest, InstalledFolderWhenTheProgramsFolderLacksTheFile) {
    // The installed folder is given relative to the program's folder. With the program in
    // /build/tests and the file in /tmp/x it is ../../tmp/x, and the expected path keeps those
    // dots: /build/tests/../../tmp/x/ and the name.
    const std::string installed = std::filesystem::relative(temp.path(), programFolder()).string();
    const DlComponentLoader loader(installed);
    // A name no built component has: the program's folder holds the real ones.
    EXPECT_EQ(
        loader.componentPath("libchromaset-test-component.so", "CHROMASET_TEST_COMPONENT"),
        programFolder() + "/libchromaset-test-component.so");  // in neither: beside the program
    // The same loader now finds the file, so existence is checked at each call and not when the
    // loader is made.
    test::writeFile(temp / "libchromaset-test-component.so", "x");
    EXPECT_EQ(loader.componentPath("libchromaset-test-component.so", "CHROMASET_TEST_COMPONENT"),
              programFolder() + "/" + installed + "/libchromaset-test-component.so");
}

}  // namespace
}  // namespace chromaset
