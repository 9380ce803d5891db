// SPDX-License-Identifier: MIT
#include "core/install/selection_lists.h"

#include <gtest/gtest.h>

#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "selection_fixture.h"

namespace chromaset::test {
namespace {

// The tests give the two lists an earlier content, toggle sets in a model tree, let
// iccSetRegOnSelect rewrite the lists and compare them slot by slot.
class SelectionListsTest : public CopyFixture {
  protected:
    // The list's values "NUM", "1".."5" as they read now ("-1" for a missing one).
    std::vector<std::string> list(std::string_view listName) {
        const std::string key = layout::listKey(runState->package.id, listName);
        std::vector<std::string> values;
        // Five entries are read whatever NUM says, so an old entry left behind a shortened list
        // shows up as its text where "-1" is expected.
        for (const char* name : {"NUM", "1", "2", "3", "4", "5"}) {
            values.push_back(readRegValue(key, *currentUser, name));
        }
        return values;
    }
    std::vector<std::string> iccList() { return list(layout::kIccListName); }
    std::vector<std::string> trcList() { return list(layout::kTrcListName); }

    // A set's key is the model name followed by the set name, so these three are toggled as "Ax",
    // "Ay" and "Bz".
    std::unique_ptr<ModelTree> twoModels() {
        return makeModelTree({{"A", "x", "IccAx", "TrcAx", "ax.ppd"},
                              {"A", "y", "IccAy", "TrcAy", "ay.ppd"},
                              {"B", "z", "IccBz", "TrcBz", "bz.ppd"}});
    }
};

TEST_F(SelectionListsTest, AllStaysFirstAndTheSelectedSetsFollowInTreeOrder) {
    setIccList({"X", "ALL", "Y"});
    setTrcList({"ALL", "T1"});
    auto model = twoModels();
    // Bz is toggled before Ax, yet IccAx is expected first: the order comes from the tree, not
    // from the clicks. The old X, Y and T1 are gone, and NUM is 3 for ALL plus two folders.
    toggleSet(*model, "Bz");
    toggleSet(*model, "Ax");
    iccSetRegOnSelect(runState->services.registry.currentUser, runState->package, *model);
    EXPECT_EQ(iccList(), (std::vector<std::string>{"3", "ALL", "IccAx", "IccBz", "-1", "-1"}));
    EXPECT_EQ(trcList(), (std::vector<std::string>{"3", "ALL", "TrcAx", "TrcBz", "-1", "-1"}));
}

TEST_F(SelectionListsTest, AllWithBlanksOrInLowerCaseCountsAsAll) {
    // Both spellings are written back as plain "ALL", and in the second list it moves from entry 2
    // to entry 1.
    setIccList({" ALL"});
    setTrcList({"X", "all "});
    auto model = twoModels();
    toggleSet(*model, "Ay");
    iccSetRegOnSelect(runState->services.registry.currentUser, runState->package, *model);
    EXPECT_EQ(iccList(), (std::vector<std::string>{"2", "ALL", "IccAy", "-1", "-1", "-1"}));
    EXPECT_EQ(trcList(), (std::vector<std::string>{"2", "ALL", "TrcAy", "-1", "-1", "-1"}));
}

TEST_F(SelectionListsTest, NoAllAndNothingSelectedEmptiesTheLists) {
    setIccList({"X", "Y"});
    setTrcList({"T"});
    auto model = twoModels();
    iccSetRegOnSelect(runState->services.registry.currentUser, runState->package, *model);
    // NUM is written as 0 and the old entries are removed as well.
    EXPECT_EQ(iccList(), (std::vector<std::string>{"0", "-1", "-1", "-1", "-1", "-1"}));
    EXPECT_EQ(trcList(), (std::vector<std::string>{"0", "-1", "-1", "-1", "-1", "-1"}));
}

TEST_F(SelectionListsTest, WithoutRecordsTheEntriesGoAndTheOldCountsStay) {
    setIccList({"X", "ALL"});
    setTrcList({"T", "U", "V"});
    auto model = makeModelTree({});
    iccSetRegOnSelect(runState->services.registry.currentUser, runState->package, *model);
    // NUM is not rewritten here, so it can exceed the entries that remain: 2 with ALL alone, 3
    // with none. Reading such a list gives "-1" for the gaps.
    EXPECT_EQ(iccList(), (std::vector<std::string>{"2", "ALL", "-1", "-1", "-1", "-1"}));
    EXPECT_EQ(trcList(), (std::vector<std::string>{"3", "-1", "-1", "-1", "-1", "-1"}));
}

TEST_F(SelectionListsTest, ASelectedSetOfAPartlySelectedModelIsWrittenModelsAndRootNever) {
    setIccList({"ALL"});
    setTrcList({"ALL"});
    auto model = twoModels();
    toggleSet(*model, "Ay");
    // A has x and y, so toggling y alone leaves it at Some; B has the single set z and goes to
    // All. Neither state adds an entry of its own: NUM is 3 for ALL and the two sets.
    ASSERT_EQ(stateOf(*model, "A"), CheckState::Some);
    toggleSet(*model, "Bz");
    ASSERT_EQ(stateOf(*model, "B"), CheckState::All);
    iccSetRegOnSelect(runState->services.registry.currentUser, runState->package, *model);
    EXPECT_EQ(iccList(), (std::vector<std::string>{"3", "ALL", "IccAy", "IccBz", "-1", "-1"}));
}

TEST_F(SelectionListsTest, ASharedFolderIsWrittenOnceForEachSet) {
    setIccList({"ALL"});
    setTrcList({"ALL"});
    auto model =
        makeModelTree({{"A", "x", "Shared", "TrcAx", ""}, {"A", "y", "Shared", "TrcAy", ""}});
    toggleSet(*model, "Ax");
    toggleSet(*model, "Ay");
    iccSetRegOnSelect(runState->services.registry.currentUser, runState->package, *model);
    // Repeats are kept and counted: NUM is 3 although just two different names are listed.
    EXPECT_EQ(iccList(), (std::vector<std::string>{"3", "ALL", "Shared", "Shared", "-1", "-1"}));
    EXPECT_EQ(trcList(), (std::vector<std::string>{"3", "ALL", "TrcAx", "TrcAy", "-1", "-1"}));
}

TEST_F(SelectionListsTest, AMissingCountReadsNoEntriesAndTheSelectionStillGoesIn) {
    const std::string key = layout::listKey(runState->package.id, layout::kIccListName);
    // Entry 1 is written directly and NUM is left out, so the count reads as 0 and "Stale" is not
    // looked at.
    writeRegValue(key, *currentUser, "1", "Stale");
    setTrcList({"ALL"});
    auto model = twoModels();
    toggleSet(*model, "Ax");
    iccSetRegOnSelect(runState->services.registry.currentUser, runState->package, *model);
    // Entry 1 is overwritten by the selection; nothing was read, so no "ALL" leads.
    EXPECT_EQ(iccList(), (std::vector<std::string>{"1", "IccAx", "-1", "-1", "-1", "-1"}));
    EXPECT_EQ(trcList(), (std::vector<std::string>{"2", "ALL", "TrcAx", "-1", "-1", "-1"}));
}

}  // namespace
}  // namespace chromaset::test
