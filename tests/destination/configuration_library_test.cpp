// SPDX-License-Identifier: MIT
// The program's side of the configuration library: the value buffer's rules and the order of
// the calls, against a scripted library loaded with dlopen.
#include "core/startup/configuration_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/startup/registry_layout.h"

namespace chromaset {
namespace {

// Resolves the functions under test and the script's own controls from one handle, so the answers
// a test sets are the ones the program's calls then get. The pointers are good only while this
// object lives, because the destructor closes the library.
class ScriptedLibrary {
  public:
    // A failed dlopen is not thrown from here: the control pointers stay null, loaded() turns
    // false, and SetUp reports the reason.
    ScriptedLibrary() : handle_(dlopen(SCRIPTED_CONFIGURATION_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) return;
        functions.loadDllData = symbol<decltype(functions.loadDllData)>("loadDllData");
        functions.getValue = symbol<decltype(functions.getValue)>("getValue");
        functions.getListCount = symbol<decltype(functions.getListCount)>("getListCount");
        functions.getListItem = symbol<decltype(functions.getListItem)>("getListItem");
        functions.releaseDllData = symbol<decltype(functions.releaseDllData)>("releaseDllData");
        reset = symbol<void (*)()>("scriptReset");
        answer = symbol<decltype(answer)>("scriptAnswer");
        note = symbol<void (*)(const char*)>("scriptNote");
        calls = symbol<const char* (*)()>("scriptCalls");
    }
    ~ScriptedLibrary() {
        if (handle_) dlclose(handle_);
    }
    // `calls` is the last symbol looked up; checking it here lets callLines() call it unguarded.
    bool loaded() const { return handle_ && calls; }

    // The calls so far, one a line.
    std::vector<std::string> callLines() const {
        // Each line must end in '\n' to be counted: "load /d\nvalue X\n" gives two lines, while a
        // tail without its '\n' is dropped.
        std::vector<std::string> lines;
        std::string text = calls();
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }

    ConfigurationFunctions functions;
    void (*reset)() = nullptr;
    // Takes the kind ("value", "count" or "item"), the name, the index in a list, the bytes with
    // the number to write (-1 leaves the caller's buffer alone), and last the 16-bit length or
    // count to return.
    void (*answer)(const char*, const char*, int32_t, const char*, int32_t, int16_t) = nullptr;
    void (*note)(const char*) = nullptr;
    const char* (*calls)() = nullptr;

  private:
    template <typename T>
    T symbol(const char* name) {
        // The cast is unchecked, so T must match the library's real signature. A name it does not
        // export gives null.
        return reinterpret_cast<T>(dlsym(handle_, name));
    }
    void* handle_;
};

class ConfigurationLibraryTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test calls through a null
    // control.
    void SetUp() override {
        ASSERT_TRUE(script.loaded()) << dlerror();
        script.reset();
    }
    // `length` is what the library reports and need not agree with the bytes it writes; the buffer
    // rules are about that difference.
    void answerValue(const std::string& bytes, int16_t length, bool write = true) {
        script.answer("value", "INSTALL_PACKAGEID", 0, bytes.data(),
                      write ? static_cast<int32_t>(bytes.size()) : -1, length);
    }
    // Copies one list, noting every write among the library's calls.
    void copy(ConfigurationLibrary& library, std::string_view list, CountWrite countWrite) {
        library.copyList("/app/Program/Pigmenta.dll", list, countWrite,
                         [&](const std::string& name, const std::string& value) {
                             written.emplace_back(name, value);
                             // Puts the write into the same record as the library's calls, so a
                             // test can assert whether it came before or after a "release".
                             script.note(("write " + name + "=" + value).c_str());
                         });
    }

    ScriptedLibrary script;
    std::vector<std::pair<std::string, std::string>> written;
};

TEST_F(ConfigurationLibraryTest, ValueBufferRules) {
    const std::string full(64, 'F');
    struct Step {
        const char* name;
        std::string bytes;
        bool write;
        int16_t length;
        std::string expected;
    };
    // One library object, so each step meets the buffer the step before left.
    const Step steps[] = {
        {"a short value", "PHOTO-2026", true, 10, "PHOTO-2026"},
        {"fewer characters than written", "ABCDEFGH", true, 3, "ABC"},
        {"exactly 64 characters fill the buffer", full, true, 64, full},
        {"a longer length gives the whole buffer", std::string(64, 'L'), true, 200,
         std::string(64, 'L')},
        {"an untouched buffer gives what it held", "", false, 5, "LLLLL"},
        {"a negative length gives the empty text", "XYZ", true, -4, ""},
        {"no length at all", "QRS", true, 0, ""},
        {"what it held, past the last short value", "ab", true, 6, "abSLLL"},
    };
    // From the fourth step the buffer is 64 'L's, so an untouched one with length 5 reads "LLLLL".
    // "XYZ" and then "QRS" replace the first three bytes even though nothing is returned, and "ab"
    // the first two, which leaves "abSLLL" for length 6. No terminator is written and nothing is
    // cleared between calls.
    ConfigurationLibrary library(script.functions);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        answerValue(step.bytes, step.length, step.write);
        EXPECT_EQ(library.packageIdentifier("/app/Program/Pigmenta.dll"), step.expected);
    }
}

// The reported length alone decides where the text ends: three NULs come back as a string of three
// characters, not as an empty one.
TEST_F(ConfigurationLibraryTest, UntouchedBufferStartsAllNul) {
    ConfigurationLibrary library(script.functions);
    answerValue("", 3, false);
    EXPECT_EQ(library.packageIdentifier("/d"), std::string(3, '\0'));
}

// The expected calls stop at "value" with no "release" after it. The identifier's outer spaces are
// kept.
TEST_F(ConfigurationLibraryTest, PackageIdentifierLeavesTheLibraryLoaded) {
    ConfigurationLibrary library(script.functions);
    answerValue(" ID-7 ", 6);
    EXPECT_EQ(library.packageIdentifier("/app/Program/Pigmenta.dll"), " ID-7 ");
    EXPECT_EQ(script.callLines(), (std::vector<std::string>{
                                      "load /app/Program/Pigmenta.dll",
                                      "value INSTALL_PACKAGEID",
                                  }));
}

// CountWrite moves only the "NUM" write. Every entry has its own load, item and release and is
// written after the release in both modes. The library counts entries from 0, the written names
// from 1.
TEST_F(ConfigurationLibraryTest, ListCallOrderWithTheCountWrittenAfterOrBeforeRelease) {
    script.answer("count", "INSTALL_ICC_FOLDERNAME", 0, "", -1, 2);
    script.answer("item", "INSTALL_ICC_FOLDERNAME", 0, "Glossy", 6, 6);
    script.answer("item", "INSTALL_ICC_FOLDERNAME", 1, "Matte", 5, 5);
    script.answer("count", "INSTALL_XML_FILENAME", 0, "", -1, 1);
    script.answer("item", "INSTALL_XML_FILENAME", 0, "photo.xml", 9, 9);
    ConfigurationLibrary library(script.functions);
    copy(library, layout::kIccListName, CountWrite::afterRelease);
    copy(library, layout::kXmlListName, CountWrite::beforeRelease);
    const std::string load = "load /app/Program/Pigmenta.dll";
    EXPECT_EQ(script.callLines(),
              (std::vector<std::string>{
                  load, "count INSTALL_ICC_FOLDERNAME",  "release",     "write NUM=2",
                  load, "item INSTALL_ICC_FOLDERNAME 0", "release",     "write 1=Glossy",
                  load, "item INSTALL_ICC_FOLDERNAME 1", "release",     "write 2=Matte",
                  load, "count INSTALL_XML_FILENAME",    "write NUM=1", "release",
                  load, "item INSTALL_XML_FILENAME 0",   "release",     "write 1=photo.xml",
              }));
}

TEST_F(ConfigurationLibraryTest, EmptyAndNegativeCountsWriteNumAlone) {
    // A count below zero is written with its sign and starts no entry loop; -32768 is the lowest
    // value an int16_t holds.
    for (const int16_t count : {int16_t{0}, int16_t{-3}, int16_t{-32768}}) {
        SCOPED_TRACE(count);
        script.reset();
        // `written` gathers over the whole test, so without this the second count would find two
        // pairs.
        written.clear();
        script.answer("count", "INSTALL_TRC_FOLDERNAME", 0, "", -1, count);
        ConfigurationLibrary library(script.functions);
        copy(library, layout::kTrcListName, CountWrite::afterRelease);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].first, "NUM");
        EXPECT_EQ(written[0].second, std::to_string(count));
    }
}

// The buffer outlives the release between entries: entry 2 is untouched and reports 5, so it gets
// "first" out of "first-entry". Length 99 is cut to the buffer's 64, and a negative length still
// writes its entry, with empty text.
TEST_F(ConfigurationLibraryTest, EntriesFollowTheBufferRules) {
    script.answer("count", "L", 0, "", -1, 4);
    script.answer("item", "L", 0, "first-entry", 11, 11);
    script.answer("item", "L", 1, "", -1, 5);                            // untouched
    script.answer("item", "L", 2, std::string(64, 'x').data(), 64, 99);  // longer
    script.answer("item", "L", 3, "gone", 4, -1);                        // negative
    ConfigurationLibrary library(script.functions);
    copy(library, "L", CountWrite::afterRelease);
    EXPECT_EQ(written, (std::vector<std::pair<std::string, std::string>>{
                           {"NUM", "4"},
                           {"1", "first-entry"},
                           {"2", "first"},
                           {"3", std::string(64, 'x')},
                           {"4", ""},
                       }));
}

}  // namespace
}  // namespace chromaset
