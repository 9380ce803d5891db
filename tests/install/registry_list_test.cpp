// SPDX-License-Identifier: MIT
#include "core/install/registry_list.h"

#include <gtest/gtest.h>

#include "copy_fixture.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"

namespace chromaset::test {
namespace {

using namespace std::string_literals;

// The name ends at the first NUL, so "ab\0\0cd" gives "ab", but a text that begins with a NUL
// comes back whole instead of as an empty name. The s suffix on the literals matters: without it
// the std::string would be built from a plain character pointer and stop at the NUL itself.
TEST(ListedFolderName, CutsAtANulThatIsNotTheFirstCharacter) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"Model A", "Model A"}, {"ab\0cd"s, "ab"}, {"a\0"s, "a"},
        {"\0abc"s, "\0abc"s},   {"", ""},          {"ab\0\0cd"s, "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(listedFolderName(c.text), c.expected) << c.text;
}

// A ".." component is refused even in "a/../b", which would end up inside the folder again. A
// backslash counts as a separator, so "a\..\b" fails too, while "..x" and "x.." pass because their
// dots are just part of a longer component.
TEST(NamesNothing, LeavesOutNamesThatLeadOutOfTheirFolder) {
    const struct {
        std::string name;
        bool nothing;
    } cases[] = {
        {"Model A", false}, {"-1", false},      {"a/b", false},   {"..x", false},   {"x..", false},
        {"./a", false},     {"/abs", true},     {"../x", true},   {"a/../b", true}, {"..", true},
        {"a/..", true},     {"a\\..\\b", true}, {".", true},      {"", true},       {"./", true},
        {"//", true},       {"a\0b"s, true},    {"\0abc"s, true}, {"C:\\x", true},
    };
    for (const auto& c : cases) EXPECT_EQ(namesNothing(c.name), c.nothing) << c.name;
}

class RegistryListTest : public CopyFixture {
  protected:
    std::string key() const { return layout::listKey(runState->package.id, "LIST"); }
    void setValue(const std::string& name, const std::string& value) {
        writeRegValue(key(), *currentUser, name, value);
    }
};

// "2.5" gives 2 and "3.5" gives 4, as ties go to the even number. Blanks inside the text are
// dropped, "&H10" is read as hexadecimal, and 40000 stops at 32767, the largest int16_t, instead
// of wrapping to a negative count.
TEST_F(RegistryListTest, CountRoundsHalfToEvenAndIsBounded) {
    const struct {
        const char* num;
        int16_t count;
    } cases[] = {
        {"3", 3},  {"2.5", 2}, {"3.5", 4},   {" 1 2", 12},     {"0", 0},
        {"-4", 0}, {"abc", 0}, {"&H10", 16}, {"40000", 32767},
    };
    for (const auto& c : cases) {
        setValue("NUM", c.num);
        EXPECT_EQ(listEntryCount(runState->services.registry.currentUser, key()), c.count) << c.num;
    }
    writeRegValue(key(), *currentUser, "NUM", "");  // an empty value reads "-1"
    EXPECT_EQ(listEntryCount(runState->services.registry.currentUser, key()), 0);
}

TEST_F(RegistryListTest, ReadsEntriesUpToTheCountOnly) {
    setValue("NUM", "3");
    for (const char* index : {"1", "3", "4", "5"}) setValue(index, std::string("e") + index);
    // Entry 2 is missing: it reads as "-1".
    EXPECT_EQ(readListEntries(runState->services.registry.currentUser, key()),
              (std::vector<std::string>{"e1", "-1", "e3"}));
}

TEST_F(RegistryListTest, MissingListHasNoEntries) {
    EXPECT_TRUE(readListEntries(runState->services.registry.currentUser, key()).empty());
}

TEST_F(RegistryListTest, ListedFoldersLeaveOutNamesThatNameNothing) {
    setValue("NUM", "4");
    setValue("1", "good");
    setValue("2", "../escape");
    setValue("3", "/etc");
    // The cut comes before the check: namesNothing refuses a name with a NUL in it, so "cut" gets
    // through because the tail is already gone.
    setValue("4", "cut\0tail"s);
    EXPECT_EQ(readListedFolders(runState->services.registry.currentUser, key(), "ICC"),
              (std::vector<std::string>{"good", "cut"}));
}

}  // namespace
}  // namespace chromaset::test
