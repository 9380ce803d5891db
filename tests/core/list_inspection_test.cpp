// SPDX-License-Identifier: MIT
#include "core/install/list_inspection.h"

#include <gtest/gtest.h>

#include "core/util/registry/registry_util.h"
#include "support/core_fixture.h"

namespace chromaset::test {
namespace {

// Checks how a package's ICC and TRC folder lists are judged by whether both, one or neither of
// them holds the entry ALL. The lists are registry values under the package's key in the user's
// hive: a count named NUM and entries named by their number. The tests write them first, then ask
// ifIccTrcListHavingAll; setRaw writes a single value, so a count can be made to disagree with the
// entries.
class ListInspectionTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        runState->package.id = "PKG";
    }
    void setRaw(const std::string& list, const std::string& name, const std::string& value) {
        writeRegValue("Software\\Corvane\\Install\\PKG\\Install\\" + list, *currentUser, name,
                      value);
    }
};

struct ListsCase {
    std::vector<std::string> icc;
    std::vector<std::string> trc;
    ListState expected;
};

class ListStatesTest : public ListInspectionTest,
                       public ::testing::WithParamInterface<ListsCase> {};

TEST_P(ListStatesTest, AnswersByWhichListsHoldAll) {
    const ListsCase& c = GetParam();
    // An empty vector writes nothing, so it stands for a list that is absent, not for one with a
    // stored count of zero.
    if (!c.icc.empty()) setList("INSTALL_ICC_FOLDERNAME", c.icc);
    if (!c.trc.empty()) setList("INSTALL_TRC_FOLDERNAME", c.trc);
    EXPECT_EQ(ifIccTrcListHavingAll(runState->services.registry.currentUser, runState->package),
              c.expected);
}

// ALL counts in any letter case and at a later position too, but blanks are not trimmed: " ALL" is
// a name like "a".
INSTANTIATE_TEST_SUITE_P(Cases, ListStatesTest,
                         ::testing::Values(ListsCase{{"ALL"}, {"ALL"}, ListState::AllInBoth},
                                           ListsCase{{"a", "ALL"}, {"all"}, ListState::AllInBoth},
                                           ListsCase{{"ALL"}, {"b"}, ListState::AllInOne},
                                           ListsCase{{"a"}, {"aLl"}, ListState::AllInOne},
                                           ListsCase{{}, {}, ListState::Named},
                                           ListsCase{{"a"}, {"b"}, ListState::Named},
                                           ListsCase{{" ALL"}, {"ALL "}, ListState::Named}));

TEST_F(ListInspectionTest, CountIsRoundedHalfToEven) {
    // "2.5" counts two entries, "3.5" four.
    for (auto [num, expectAll] : {std::pair{"2.5", false}, std::pair{"3.5", true}}) {
        for (const char* list : {"INSTALL_ICC_FOLDERNAME", "INSTALL_TRC_FOLDERNAME"}) {
            setRaw(list, "NUM", num);
            setRaw(list, "1", "a");
            setRaw(list, "2", "b");
            setRaw(list, "3", "c");
            // ALL stands fourth, so "3.5" has to come to four; cut down to three, it would miss
            // the entry.
            setRaw(list, "4", "ALL");
        }
        EXPECT_EQ(ifIccTrcListHavingAll(runState->services.registry.currentUser, runState->package),
                  expectAll ? ListState::AllInBoth : ListState::Named)
            << num;
    }
}

TEST_F(ListInspectionTest, EntriesPastTheCountAreNeverRead) {
    for (const char* list : {"INSTALL_ICC_FOLDERNAME", "INSTALL_TRC_FOLDERNAME"}) {
        setRaw(list, "NUM", "2");
        // Entries 1 and 2 are counted but not written, so a missing entry must not pass for ALL
        // either.
        setRaw(list, "3", "ALL");
    }
    EXPECT_EQ(ifIccTrcListHavingAll(runState->services.registry.currentUser, runState->package),
              ListState::Named);
}

}  // namespace
}  // namespace chromaset::test
