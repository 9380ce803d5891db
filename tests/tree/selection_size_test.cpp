// SPDX-License-Identifier: MIT
// The size label: the selected sets' folders added up, a shared folder once, in the unit the
// total calls for; the free-space line and the mark of a selection that does not fit.
#include "core/tree/selection_size.h"

#include <gtest/gtest.h>

#include "fold.h"

namespace chromaset {
namespace {

const FixedNumberFormat kEnglish(",", ".");

// A unit begins just above its threshold: 1000 is still in Bytes and 1001 in KB, 1000000 still in
// KB and 1000001 in MB. MB is the largest unit here, so 2500000000 stays 2,500.00 MB. 1005 lies
// halfway between two hundredths and goes down, 1006 goes up.
TEST(SizeLabelText, ChoosesTheUnitAtTheThresholds) {
    const struct {
        double total;
        const char* expected;
    } cases[] = {
        {0, "Size: 0 Bytes"},
        {999, "Size: 999 Bytes"},
        {1000, "Size: 1,000 Bytes"},
        {1001, "Size: 1.00 KB"},
        {1005, "Size: 1.00 KB"},
        {1006, "Size: 1.01 KB"},
        {999999, "Size: 1,000.00 KB"},
        {1000000, "Size: 1,000.00 KB"},
        {1000001, "Size: 1.00 MB"},
        {1500000, "Size: 1.50 MB"},
        {2500000000.0, "Size: 2,500.00 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sizeLabelText("Size: ", c.total, kEnglish), c.expected) << c.total;
    }
    EXPECT_EQ(sizeLabelText("", 1500000, FixedNumberFormat(".", ",")), "1,50 MB");
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    EXPECT_EQ(sizeLabelText("Gr\xC3\xB6\xC3\x9F"
                            "e ",
                            1234567890, FixedNumberFormat(".", ",")),
              "Gr\xC3\xB6\xC3\x9F"
              "e 1.234,57 MB");
}

// root, models A (sets x, y) and B (set z); x and z share the ICC folder "Shared".
class Selection : public ::testing::Test {
  protected:
    void SetUp() override {
        const NodeId root = tree.addNode(kNoNode, "root", "Models");
        tree.setState(root, CheckState::None);
        // The shared folder is spelled "Shared" and "SHARED" here and "shared" in the table, so
        // the sums come out right only if names are compared through the fold.
        entries = {
            {"A", "x", "Shared", "DensX", "", ""},
            {"A", "y", "IccY", "DensY", "", ""},
            {"B", "z", "SHARED", "DensZ", "", ""},
        };
        for (const ModelInfoRecord& r : entries) {
            // The second record of A finds the model made by the first; adding it again would give
            // the key a second node.
            NodeId model = tree.nodeByKey(r.modelName);
            if (model == kNoNode) model = tree.addNode(root, r.modelName, r.modelName);
            const NodeId set = tree.addNode(model, r.setKey(), r.setName);
            tree.setState(set, CheckState::None);
            // The parent's state is worked out from its children, so this comes after the set has
            // its own state.
            tree.updateParentCheckState(set);
        }
        // The sizes differ so much that a total shows which folders it holds: 1301 can only be
        // 1000 + 1 + 300.
        for (auto [name, size] : {std::pair{"shared", "1000"}, {"IccY", "20000"}}) {
            icc.add(name, size);
        }
        for (auto [name, size] : {std::pair{"DensX", "1"}, {"DensY", "2"}, {"DensZ", "300"}}) {
            trc.add(name, size);
        }
    }
    // The keys are toggled, not set, and the tree keeps its states between calls, so a second call
    // in one test builds on the first.
    double totalWith(std::initializer_list<const char*> selected) {
        for (const char* key : selected) tree.toggleNodeCheck(tree.nodeByKey(key));
        return selectionTotal(tree, entries, icc, trc, test::asciiFold);
    }

    CheckTree tree;
    std::vector<ModelInfoRecord> entries;
    SizeTable icc{test::asciiFold};
    SizeTable trc{test::asciiFold};
};

TEST_F(Selection, NothingSelectedIsZero) {
    EXPECT_EQ(totalWith({}), 0);
}

TEST_F(Selection, ASharedFolderCountsOnceAndTheOtherFoldersEach) {
    EXPECT_EQ(totalWith({"Ax", "Bz"}), 1000 + 1 + 300);
}

// The first call selects A with x and y, 21003 in all. The second turns the root from Some to All,
// which adds z; its ICC folder is already counted, so only 300 is added.
TEST_F(Selection, AModelOrTheRootAddsOnlyThroughItsSets) {
    EXPECT_EQ(totalWith({"A"}), 1000 + 1 + 20000 + 2);
    EXPECT_EQ(totalWith({"root"}), 1000 + 1 + 20000 + 2 + 300);  // A was All: root gets All
}

// Only a set in state All counts, so a set put in Some by hand brings in nothing.
TEST_F(Selection, SetsInSomeOrNoneAddNothing) {
    tree.setState(tree.nodeByKey("Ay"), CheckState::Some);
    EXPECT_EQ(totalWith({}), 0);
}

TEST_F(Selection, FolderNamesMissingFromTheTablesAddZero) {
    // The entry and the node must agree on the key "Bw", since the total finds an entry's state
    // through it.
    entries.push_back({"B", "w", "Unknown", "Unknown", "", ""});
    const NodeId set = tree.addNode(tree.nodeByKey("B"), "Bw", "w");
    tree.setState(set, CheckState::None);
    EXPECT_EQ(totalWith({"Bw"}), 0);
}

TEST_F(Selection, TwoEntriesOfOneNodeCountTheirFoldersOnce) {
    // Appending an element of the same vector is allowed, even when the vector has to grow.
    entries.push_back(entries[1]);  // a second record with A/y's key and folders
    EXPECT_EQ(totalWith({"Ay"}), 20000 + 2);
}

TEST(SelectionSize, ShowsTheFreeSpaceAndMarksASelectionThatDoesNotFit) {
    // Without a known free space there is no line and no mark. A selection of exactly the free
    // size still fits; one byte more does not. The free-space line goes up to GB, unlike the size
    // label.
    const struct {
        double total;
        std::optional<uint64_t> free;
        std::optional<std::string> line;
        bool doesNotFit;
    } cases[] = {
        {1000, std::nullopt, std::nullopt, false},
        {1000, 1000, "Space available: 1,000 Bytes", false},
        {1001, 1000, "Space available: 1,000 Bytes", true},
        {5e6, 12345678901ull, "Space available: 12.35 GB", false},
        {0, 0, "Space available: 0 Bytes", false},
    };
    for (const auto& c : cases) {
        const SelectionSize size = selectionSize("Size: ", c.total, c.free, kEnglish);
        EXPECT_EQ(size.label, sizeLabelText("Size: ", c.total, kEnglish));
        EXPECT_EQ(size.freeSpace, c.line);
        EXPECT_EQ(size.doesNotFit, c.doesNotFit);
    }
}

TEST(OwnTexts, PatternsAreTranslatedThenFilledIn) {
    // A text the translator does not know comes back unchanged, so it is shown as written.
    const OwnTextTranslator french = [](std::string_view pattern) -> std::string {
        if (pattern == "Space available: %1") return "Espace disponible : %1";
        if (pattern == "GB") return "Go";
        return std::string(pattern);
    };
    // Arguments are placed by number and not by order, and %3 stays because there is no third one.
    // A percent sign without a digit after it stays too, as the next check shows.
    EXPECT_EQ(ownText({}, "%2 and %1, %3", {"a", "b"}), "b and a, %3");
    EXPECT_EQ(ownText({}, "100% sure: %1%", {"x"}), "100% sure: x%");
    EXPECT_EQ(ownText(french, "Space available: %1", {"5"}), "Espace disponible : 5");
    // The line under the size: pattern and unit translated, the number as the locale writes it.
    EXPECT_EQ(freeSpaceText(12345678901ull, FixedNumberFormat(" ", ","), french),
              "Espace disponible : 12,35 Go");
    EXPECT_EQ(freeSpaceText(12345678901ull, kEnglish), "Space available: 12.35 GB");
}

}  // namespace
}  // namespace chromaset
