// SPDX-License-Identifier: MIT
// The configuration library, opened with dlopen as a vendor's library would be, answering
// from configuration files written for each case.
#include "quorvel.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The library's five functions, looked up by name.
struct Library {
    // If dlopen fails, the early return leaves the function pointers at their null initial values,
    // and complete() is then false.
    Library() {
        handle = dlopen(QUORVEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        // Each cast takes its type from the member it fills, so a signature is written once, in
        // the declaration below.
        load = reinterpret_cast<decltype(load)>(dlsym(handle, "loadDllData"));
        value = reinterpret_cast<decltype(value)>(dlsym(handle, "getValue"));
        count = reinterpret_cast<decltype(count)>(dlsym(handle, "getListCount"));
        item = reinterpret_cast<decltype(item)>(dlsym(handle, "getListItem"));
        release = reinterpret_cast<decltype(release)>(dlsym(handle, "releaseDllData"));
    }
    ~Library() {
        if (handle) dlclose(handle);
    }
    // One check covers both failures, a library that did not open and one that lacks a function,
    // as either leaves a null pointer.
    bool complete() const { return load && value && count && item && release; }

    void* handle = nullptr;
    int16_t (*load)(const char*) = nullptr;
    // Returns the value's full length, which can be more than the 64 bytes it writes; 0 stands for
    // an empty value and for a missing key alike.
    int16_t (*value)(const char*, char*) = nullptr;
    int16_t (*count)(const char*) = nullptr;
    // Takes a key, an index from 0, the buffer and a status. The status becomes 0 for an entry and
    // -1 where there is none, and its pointer may be null.
    int16_t (*item)(const char*, int32_t, char*, int32_t*) = nullptr;
    void (*release)() = nullptr;
};

// Each test opens the library and gets a folder of its own. What a load reads stays in the library
// until a later load or a release, so the tests follow the order write, load, ask.
class QuorvelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library.complete()) << dlerror();
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Only the path is set here. Neither the Program folder nor the file exists until a test
        // makes it, which lets a test leave the file out or put a folder in its place.
        dataFile = folder + "/Program/Pigmenta.dll";
    }
    void TearDown() override {
        // The data is released while the library is still open; the member's destructor closes it
        // later.
        library.release();
        std::filesystem::remove_all(folder);
    }

    // Rewrites the existing file in place, with the line ends as given. The stream closes at the
    // end of the statement, so a load that follows sees the whole content.
    void write(const std::string& content) {
        std::filesystem::create_directories(folder + "/Program");
        std::ofstream(dataFile, std::ios::binary | std::ios::trunc) << content;
    }

    // Loads the file and captures what the library writes to standard error meanwhile.
    int16_t loadCapturingErrors(std::string& errors) {
        ::testing::internal::CaptureStderr();
        const int16_t loaded = library.load(dataFile.c_str());
        errors = ::testing::internal::GetCapturedStderr();
        return loaded;
    }

    // Asks for a single value with a buffer eight bytes too long and filled with '@', so that a
    // write past byte 64 shows. A missing key gives an empty string just as an empty value does;
    // where the difference matters, ask for the count.
    std::string valueOf(const char* key, int16_t* length = nullptr) {
        char buffer[QUORVEL_VALUE_BUFFER_SIZE + 8];
        std::memset(buffer, '@', sizeof buffer);
        const int16_t got = library.value(key, buffer);
        if (length) *length = got;
        EXPECT_EQ(buffer[QUORVEL_VALUE_BUFFER_SIZE], '@') << "written past the 64-byte buffer";
        // The returned length is the full one, so it is capped: for a value of 68 bytes only the
        // 64 in the buffer are taken.
        return std::string(buffer, std::min<int>(got, QUORVEL_VALUE_BUFFER_SIZE));
    }

    // Collects a key's entries by asking for the count and then for each index below it. A key
    // that is not there has a count of 0 and gives an empty list.
    std::vector<std::string> listOf(const char* key) {
        std::vector<std::string> entries;
        const int16_t n = library.count(key);
        for (int32_t i = 0; i < n; ++i) {
            char buffer[QUORVEL_VALUE_BUFFER_SIZE];
            // Starts at a value that is neither success nor failure, so the check for 0 fails if
            // the call leaves the status alone.
            int32_t status = 99;
            const int16_t length = library.item(key, i, buffer, &status);
            EXPECT_EQ(status, 0);
            entries.emplace_back(buffer, std::min<int>(length, QUORVEL_VALUE_BUFFER_SIZE));
        }
        return entries;
    }

    Library library;
    std::string folder;
    std::string dataFile;
};

using List = std::vector<std::string>;

// The two repeated keys are interleaved, and aardvark.xml comes last: entries are gathered by key
// and stay in file order, not sorted.
TEST_F(QuorvelTest, ListsInFileOrderAndSingleValues) {
    write(
        "INSTALL_PACKAGEID=PHOTO-2026\n"
        "INSTALL_XML_FILENAME=photo.xml\n"
        "INSTALL_ICC_FOLDERNAME=Glossy\n"
        "INSTALL_XML_FILENAME=fineart.xml\n"
        "INSTALL_ICC_FOLDERNAME=Matte\n"
        "INSTALL_XML_FILENAME=aardvark.xml\n");
    ASSERT_EQ(library.load(dataFile.c_str()), 1);
    EXPECT_EQ(valueOf("INSTALL_PACKAGEID"), "PHOTO-2026");
    EXPECT_EQ(listOf("INSTALL_XML_FILENAME"), (List{"photo.xml", "fineart.xml", "aardvark.xml"}));
    EXPECT_EQ(listOf("INSTALL_ICC_FOLDERNAME"), (List{"Glossy", "Matte"}));
    // A repeated key asked as a single value gives its first occurrence; a single value is a
    // list of one.
    EXPECT_EQ(valueOf("INSTALL_XML_FILENAME"), "photo.xml");
    EXPECT_EQ(listOf("INSTALL_PACKAGEID"), (List{"PHOTO-2026"}));
    // Keys are compared exactly.
    EXPECT_EQ(library.count("install_packageid"), 0);
    EXPECT_EQ(library.count("INSTALL_TRC_FOLDERNAME"), 0);
}

TEST_F(QuorvelTest, LineEndsCommentsBlanksAndSpacing) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The four texts differ in line ends, spacing and comments but hold the same entries, A twice
    // and B once, so one set of checks serves them all.
    const Case cases[] = {
        {"LF", "# c\nA=one\n\nB= two \nA=three\n"},
        {"CRLF", "# c\r\nA=one\r\n\r\nB= two \r\nA=three\r\n"},
        {"CR", "# c\rA=one\r\rB= two \rA=three"},
        {"mixed, BOM, indented comments",
         "\xEF\xBB\xBF  ; c\r\n  A =one\n\t\rB\t= two \r\n# x=y\nA=three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.text);
        // Each case is loaded over the one before without a release, so a load has to replace the
        // old entries and not add to them. Otherwise A would have four entries in the second
        // round.
        ASSERT_EQ(library.load(dataFile.c_str()), 1);
        EXPECT_EQ(listOf("A"), (List{"one", "three"}));
        // The key is trimmed; the value is kept as written, blanks and all.
        EXPECT_EQ(valueOf("B"), " two ");
        // The comment line "# x=y" contains an equals sign. Neither reading of its left side may
        // turn up as a key.
        EXPECT_EQ(library.count("# x"), 0);
        EXPECT_EQ(library.count("x"), 0);
    }
}

// A line is split at its first '=' only, so the value of "A=x=y" is "x=y".
TEST_F(QuorvelTest, ValuesKeepEqualsSignsAndMayBeEmpty) {
    write("A=x=y\nEMPTY=\nUTF8=プリンター Ü\n");
    ASSERT_EQ(library.load(dataFile.c_str()), 1);
    EXPECT_EQ(valueOf("A"), "x=y");
    // Starts at a value no length can have, so the 0 checked below must come from the call.
    int16_t length = -5;
    EXPECT_EQ(valueOf("EMPTY", &length), "");
    EXPECT_EQ(length, 0);
    // The count tells an empty value, which is an entry, from a missing key, which has none.
    EXPECT_EQ(library.count("EMPTY"), 1);
    EXPECT_EQ(valueOf("UTF8"), "プリンター Ü");
}

// The returned length tells a caller that a value was cut: LONG has 64 + 4 = 68 bytes, gives its
// first 64 and returns 68. EXACT returns 64 and is whole.
TEST_F(QuorvelTest, ValuesOfAndAbove64BytesFillTheBufferAndGiveTheirFullLength) {
    const std::string exact(64, 'e');
    const std::string longer = std::string(64, 'l') + "TAIL";
    write("EXACT=" + exact + "\nLONG=" + longer + "\nL=" + longer + "\nL=short\n");
    ASSERT_EQ(library.load(dataFile.c_str()), 1);
    int16_t length = 0;
    EXPECT_EQ(valueOf("EXACT", &length), exact);
    EXPECT_EQ(length, 64);
    EXPECT_EQ(valueOf("LONG", &length), std::string(64, 'l'));
    EXPECT_EQ(length, 68);
    // A long list entry is cut the same way, and the short one after it is not affected.
    EXPECT_EQ(listOf("L"), (List{std::string(64, 'l'), "short"}));
}

// A caller that reads the buffer as a C string (as the program's configuration reader may)
// finds the NUL right after a value shorter than the buffer, in a single value and in a list
// entry alike; a value of 64 bytes or more has none.
TEST_F(QuorvelTest, ValuesShorterThanTheBufferEndInANul) {
    // At 63 bytes this is the longest value that still leaves room for the NUL, at index 63.
    const std::string longest(QUORVEL_VALUE_BUFFER_SIZE - 1, 'm');
    write("EMPTY=\nONE=a\nSHORT=glossy\nLONGEST=" + longest + "\nL=ab\nL=" + longest + "\n");
    ASSERT_EQ(library.load(dataFile.c_str()), 1);
    const struct {
        const char* key;
        int32_t index;  // -1: the single value
        std::string value;
    } cases[] = {
        {"EMPTY", -1, ""},        {"ONE", -1, "a"}, {"SHORT", -1, "glossy"},
        {"LONGEST", -1, longest}, {"L", 0, "ab"},   {"L", 1, longest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.index));
        char buffer[QUORVEL_VALUE_BUFFER_SIZE];
        // Filled with a byte other than NUL, so a NUL found after the value was written by the
        // library and not left over.
        std::memset(buffer, '@', sizeof buffer);
        int32_t status = 99;
        const int16_t length = c.index < 0 ? library.value(c.key, buffer)
                                           : library.item(c.key, c.index, buffer, &status);
        // This must stop the test on a mismatch, because the length is used as an index into the
        // buffer right below.
        ASSERT_EQ(length, static_cast<int16_t>(c.value.size()));
        EXPECT_EQ(buffer[length], '\0') << "no NUL after the value's " << length << " bytes";
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), c.value);
    }
    // One byte longer than the library's buffer size: a value of exactly 64 bytes must fill it and
    // leave byte 64, where a NUL would go, as it was.
    char full[QUORVEL_VALUE_BUFFER_SIZE + 1];
    std::memset(full, '@', sizeof full);
    write("EXACT=" + std::string(QUORVEL_VALUE_BUFFER_SIZE, 'e') + "\n");
    ASSERT_EQ(library.load(dataFile.c_str()), 1);
    EXPECT_EQ(library.value("EXACT", full), QUORVEL_VALUE_BUFFER_SIZE);
    EXPECT_EQ(full[QUORVEL_VALUE_BUFFER_SIZE], '@') << "written past the 64-byte buffer";
}

TEST_F(QuorvelTest, MissingKeyOrIndexLeavesTheBufferUntouched) {
    write("A=one\n");
    ASSERT_EQ(library.load(dataFile.c_str()), 1);
    char buffer[QUORVEL_VALUE_BUFFER_SIZE];
    std::memset(buffer, 'k', sizeof buffer);
    EXPECT_EQ(library.value("B", buffer), 0);
    // Starts at 0, the status of success, so the first -1 seen below was set by the call.
    int32_t status = 0;
    // A has one entry, so only index 0 exists. These are the index just past the end, one below
    // the start and one far out.
    for (int32_t index : {1, -1, 1000}) {
        EXPECT_EQ(library.item("A", index, buffer, &status), 0);
        EXPECT_EQ(status, -1);
    }
    // A null status pointer is accepted when the entry is missing.
    EXPECT_EQ(library.item("B", 0, buffer, nullptr), 0);
    // Compares all 64 bytes after the five failed calls, so a single stray NUL would show.
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(64, 'k'));
}

TEST_F(QuorvelTest, MissingOrMalformedFileGivesNothingAndSaysWhereAndWhy) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file at all
        const char* location;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "Pigmenta.dll:", "No such file"},
        {"line without '='", "A=one\n# fine\nB two\nC=three\n", "Pigmenta.dll:3:", "no '='"},
        {"empty key", "A=one\r\n  =two\r\n", "Pigmenta.dll:2:", "key before '=' is empty"},
        {"not UTF-8", "A=one\nB=caf\xE9\n", "Pigmenta.dll:2:", "not UTF-8"},
        {"NUL byte", std::string("A=one\nB=x\0y\n", 12), "Pigmenta.dll:2:", "NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What an earlier load gave is gone after a failed one.
        write("A=earlier\n");
        ASSERT_EQ(library.load(dataFile.c_str()), 1);
        // Without this the case that has no content would load the earlier file and succeed.
        std::filesystem::remove(dataFile);
        if (c.content) write(*c.content);
        std::string errors;
        EXPECT_EQ(loadCapturingErrors(errors), 0);
        EXPECT_NE(errors.find(c.location), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        // The message has to give the full path, not just the file's name.
        EXPECT_NE(errors.find(dataFile), std::string::npos) << errors;
        // Covers two things: the earlier file's A is gone, and so is the A that stands on a good
        // line before the fault. A file with one bad line gives no entries at all.
        EXPECT_EQ(library.count("A"), 0);
        char buffer[QUORVEL_VALUE_BUFFER_SIZE] = "untouched";
        EXPECT_EQ(library.value("A", buffer), 0);
        EXPECT_STREQ(buffer, "untouched");
    }
}

TEST_F(QuorvelTest, FolderInsteadOfFileAndNullArgumentsGiveNothing) {
    // Makes a folder at the data file's own path, so the path exists but cannot be read as a file.
    std::filesystem::create_directories(dataFile);
    std::string errors;
    EXPECT_EQ(loadCapturingErrors(errors), 0);
    EXPECT_NE(errors.find("not a regular file"), std::string::npos) << errors;
    ::testing::internal::CaptureStderr();
    // The message is captured only to keep it out of the test's output; its text is not checked.
    EXPECT_EQ(library.load(nullptr), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(library.count(nullptr), 0);
    EXPECT_EQ(library.value(nullptr, nullptr), 0);
}

// A load after a release must give the file's present content, however the file was changed. The
// changes follow each other quickly, so each load has to notice one made a moment ago.
TEST_F(QuorvelTest, FileChangedSinceTheLastLoadIsReadAgain) {
    struct Change {
        const char* name;
        std::string content;
        bool replace;  // a new file renamed over the old one, else rewritten in place
    };
    // "A=one" and "A=two" have the same length, so the file's size alone does not show the first
    // change.
    const Change changes[] = {
        {"rewritten, same size", "A=two\n", false},
        {"rewritten, longer", "A=three\n", false},
        {"replaced", "A=four\n", true},
    };
    write("A=one\n");
    ASSERT_EQ(library.load(dataFile.c_str()), 1);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        if (change.replace) {
            const std::string fresh = dataFile + ".new";
            std::ofstream(fresh, std::ios::binary) << change.content;
            // The rename puts a different file under the same path, while write() keeps the file
            // and changes its content.
            std::filesystem::rename(fresh, dataFile);
        } else {
            write(change.content);
        }
        library.release();
        ASSERT_EQ(library.load(dataFile.c_str()), 1);
        // Skips the two bytes "A=" of the line written: for "A=two" and its line end, "two" and
        // the line end remain on both sides.
        EXPECT_EQ(valueOf("A") + "\n", change.content.substr(2));
    }
}

TEST_F(QuorvelTest, SettledFileIsAnsweredAgainAfterEveryRelease) {
    write("A=one\nA=two\n");
    // Older than the time a change must lie back for the file to count as settled.
    const auto past = std::filesystem::last_write_time(dataFile) - std::chrono::seconds(5);
    // The file's time is set five seconds back, since a file written just now would not count as
    // settled.
    std::filesystem::last_write_time(dataFile, past);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(library.load(dataFile.c_str()), 1);
        EXPECT_EQ(listOf("A"), (List{"one", "two"}));
        library.release();
        // Even for a file that has not changed, a release leaves no answers until the next load.
        // The last round's release is followed by the one in TearDown, so releasing with nothing
        // loaded has to work too.
        EXPECT_EQ(library.count("A"), 0);
    }
}

TEST_F(QuorvelTest, ReleaseForgetsTheData) {
    write("A=one\n");
    ASSERT_EQ(library.load(dataFile.c_str()), 1);
    library.release();
    EXPECT_EQ(library.count("A"), 0);
    // A release does not end the use of the library: the same file can be loaded again and gives
    // its entry once, not twice.
    ASSERT_EQ(library.load(dataFile.c_str()), 1);
    EXPECT_EQ(library.count("A"), 1);
}

}  // namespace
