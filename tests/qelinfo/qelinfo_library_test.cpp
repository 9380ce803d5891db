// SPDX-License-Identifier: MIT
// The model-information library loaded as the program loads it, against .qel files in a
// temporary target application; and the stand-in libraries that fail on purpose.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using CountFunction = int32_t (*)(const char*, const char*);
using FillFunction = int32_t (*)(const char*, char*, int32_t);
using CleanUpFunction = int32_t (*)();

// A record is six of these fields side by side (6 * 256 = 1536 bytes), so field f of record r
// starts at byte r * 1536 + f * 256.
constexpr size_t kField = 256;
constexpr size_t kRecord = 1536;

// Owns a temporary folder tree for one test: the constructor makes it, the destructor removes it
// with whatever the test wrote.
class TargetFolder {
  public:
    TargetFolder() {
        std::string pattern = (fs::temp_directory_path() / "chromaset-qel-XXXXXX").string();
        // mkdtemp puts the real name over the six X's in place, so the string must be writable and
        // is the folder's path only after the call.
        if (!mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        fs::create_directories(drivers());
        fs::create_directories(program());
    }
    ~TargetFolder() {
        // With an error code the removal reports failure without throwing a filesystem error,
        // which would end the program if it left a destructor.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string drivers() const { return (root_ / "OutputDrivers").string(); }
    std::string program() const { return (root_ / "Program").string(); }
    // Binary mode keeps the line ends as given, and the unnamed stream closes at the end of the
    // statement, so the text is in the file before the next library call.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(root_ / "OutputDrivers" / name, std::ios::binary) << text;
    }
    fs::path root() const { return root_; }

  private:
    fs::path root_;
};

class Library {
  public:
    // RTLD_NOW binds every function during dlopen, so a library that needs an undefined one fails
    // here and not at its first call. RTLD_LOCAL keeps the exports, which have the same names in
    // each library, out of the lookups of others.
    explicit Library(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_) dlclose(handle_);
    }
    bool loaded() const { return handle_ != nullptr; }
    // Gives null for a name the library does not export. The pointer is good only while this
    // object lives, since the destructor closes the library.
    template <typename F>
    F function(const char* name) const {
        return reinterpret_cast<F>(dlsym(handle_, name));
    }

  private:
    void* handle_;
};

class QelLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library.loaded()) << dlerror();
        count = library.function<CountFunction>("GetQelInfoCount");
        fill = library.function<FillFunction>("GetQelInfo");
        cleanUp = library.function<CleanUpFunction>("CleanUp");
        ASSERT_TRUE(count && fill && cleanUp);
    }
    // Runs before the members are destroyed, so the library is still open when its function is
    // called.
    void TearDown() override { cleanUp(); }

    // The records as the program reads them: each field up to its first NUL.
    std::vector<std::vector<std::string>> read(int32_t n) {
        // One record more than asked for gives the guard byte a place, even for n = 0. For n = 2
        // the buffer has 4608 bytes and the guard is at 3072.
        std::vector<char> buffer(static_cast<size_t>(n) * kRecord + kRecord, '\0');
        buffer[n * kRecord] = '\x7f';  // a guard byte past the records asked for
        // The return value is kept in a member so that a test can compare it with n after the
        // call.
        written = fill(target.drivers().c_str(), buffer.data(), n);
        EXPECT_EQ(buffer[n * kRecord], '\x7f') << "wrote past the records asked for";
        std::vector<std::vector<std::string>> records;
        // Goes up to n, not up to the number written: a record the library did not deliver comes
        // out as six empty strings from the zeroed buffer.
        for (int32_t r = 0; r < n; ++r) {
            std::vector<std::string> fields;
            for (size_t f = 0; f < 6; ++f) {
                const char* field = buffer.data() + r * kRecord + f * kField;
                // A field of 256 bytes has no NUL, so the search must stop at the field's end or
                // it would run on into the next one.
                fields.emplace_back(field, strnlen(field, kField));
            }
            records.push_back(fields);
        }
        return records;
    }

    Library library{QELINFO_LIBRARY};
    CountFunction count = nullptr;
    FillFunction fill = nullptr;
    CleanUpFunction cleanUp = nullptr;
    TargetFolder target;
    int32_t written = 0;
};

// File names sort by byte value: 'Z' (0x5A) comes before 'a' (0x61) and 'b' (0x62). The extension
// counts in either case, as b.QEL shows.
TEST_F(QelLibrary, DeliversTheRecordsInFileNameOrderThenLineOrder) {
    target.write("b.QEL", "model\tBeta\nset\tb1\tIB1\tDB1\tsp\tbeta.ppd\n");
    target.write("a.qel", "model\tAlpha\nset\ta1\tIA1\tDA1\t\talpha.ppd\nset\ta2\tIA2\tDA2\n");
    target.write("Z.qel", "model\tZed\nset\tz1\tIZ\tDZ\n");  // "Z" sorts before "a"
    target.write("notes.txt", "model\tNot\nset\tn\n");
    target.write("c.qel.bak", "model\tNot\nset\tn\n");
    // A directory with a matching name must not count as a model file. With the two other names
    // left out as well, 1 + 2 + 1 = 4 records remain.
    fs::create_directories(target.root() / "OutputDrivers" / "folder.qel");

    ASSERT_EQ(count(target.drivers().c_str(), target.program().c_str()), 4);
    using R = std::vector<std::string>;
    EXPECT_EQ(read(4), (std::vector<R>{R{"Zed", "z1", "IZ", "DZ", "", ""},
                                       R{"Alpha", "a1", "IA1", "DA1", "", "alpha.ppd"},
                                       R{"Alpha", "a2", "IA2", "DA2", "", ""},
                                       R{"Beta", "b1", "IB1", "DB1", "sp", "beta.ppd"}}));
    EXPECT_EQ(written, 4);
}

// The caller may ask for fewer records than were counted. It then gets the first ones in order,
// and the guard byte in read() shows that the third was not written.
TEST_F(QelLibrary, FillsNoMoreThanAskedFor) {
    target.write("a.qel", "model\tA\nset\t1\nset\t2\nset\t3\n");
    ASSERT_EQ(count(target.drivers().c_str(), target.program().c_str()), 3);
    const auto records = read(2);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(records[1][1], "2");
}

TEST_F(QelLibrary, AskedForMoreThanItHasLeavesTheRestZero) {
    target.write("a.qel", "model\tA\nset\t1\n");
    const auto records = read(3);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(records[0][0], "A");
    EXPECT_EQ(records[2], std::vector<std::string>(6));
}

// Three lengths around the field size: 300 bytes are cut to 256, 256 fit exactly with no NUL, and
// 255 leave one byte for it.
TEST_F(QelLibrary, ALongTextFillsItsFieldWithoutANul) {
    const std::string exact(256, 'e');
    const std::string longer(300, 'l');
    const std::string shorter(255, 's');
    target.write("a.qel", "model\t" + longer + "\nset\t" + exact + "\t" + shorter + "\n");
    ASSERT_EQ(count(target.drivers().c_str(), target.program().c_str()), 1);
    const auto records = read(1);
    EXPECT_EQ(records[0][0], longer.substr(0, 256));
    EXPECT_EQ(records[0][1], exact);
    EXPECT_EQ(records[0][2], shorter);
}

// -1 means that a folder is missing or null, whichever of the two arguments it is; 0 means that
// both exist and hold no records.
TEST_F(QelLibrary, CountsMinusOneWhenAFolderIsMissingAndZeroWhenEmpty) {
    const std::string missing = (target.root() / "Nowhere").string();
    EXPECT_EQ(count(missing.c_str(), target.program().c_str()), -1);
    EXPECT_EQ(count(target.drivers().c_str(), missing.c_str()), -1);
    EXPECT_EQ(count(nullptr, target.program().c_str()), -1);
    EXPECT_EQ(count(target.drivers().c_str(), target.program().c_str()), 0);
    std::vector<char> buffer(kRecord);
    EXPECT_EQ(fill(missing.c_str(), buffer.data(), 1), -1);
}

TEST_F(QelLibrary, ReadsTheFolderAsItIsAtEachCount) {
    target.write("a.qel", "model\tA\nset\t1\n");
    EXPECT_EQ(count(target.drivers().c_str(), target.program().c_str()), 1);
    target.write("b.qel", "model\tB\nset\t1\n");
    EXPECT_EQ(count(target.drivers().c_str(), target.program().c_str()), 2);
    // CleanUp is called here and again in TearDown, so a further call, with a fill in between, has
    // to work.
    EXPECT_EQ(cleanUp(), 0);
    EXPECT_EQ(read(2)[1][0], "B");  // a fill without a count first reads the folder too
}

TEST(QelTestLibraries, EachFailsInItsOwnWay) {
    EXPECT_FALSE(Library(QELINFO_TEST_UNLOADABLE).loaded());
    {
        const Library noFill(QELINFO_TEST_NO_FILL);
        ASSERT_TRUE(noFill.loaded());
        EXPECT_EQ(noFill.function<FillFunction>("GetQelInfo"), nullptr);
    }
    {
        const Library zero(QELINFO_TEST_REPORTS_ZERO);
        ASSERT_TRUE(zero.loaded());
        EXPECT_EQ(zero.function<CountFunction>("GetQelInfoCount")("", ""), 0);
    }
    {
        const Library overfill(QELINFO_TEST_OVERFILL);
        ASSERT_TRUE(overfill.loaded());
        std::vector<char> buffer(2 * kRecord, '\0');
        EXPECT_EQ(overfill.function<FillFunction>("GetQelInfo")("", buffer.data(), 2), 2);
        // Record 1 starts at byte 1536 and its set field at 1792, where its number stands in eight
        // digits.
        EXPECT_EQ(std::string(buffer.data() + kRecord + kField, 8), "00000001");
        // Byte 1536 + 2 * 256 + 255 = 2303 is the last of the third field. It holds the letter 'A'
        // + 2 and no NUL.
        EXPECT_EQ(buffer[kRecord + 2 * kField + 255], 'C');
    }
    const Library fillFails(QELINFO_TEST_FILL_FAILS);
    EXPECT_TRUE(fillFails.loaded());
}

}  // namespace
