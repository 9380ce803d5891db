// SPDX-License-Identifier: MIT
// Construction of the model tree from library records, the initial states from the
// destination's folders, Reset, and the selected bytes.
#include "core/tree/model_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "core/tree/selection_size.h"
#include "fold.h"

namespace chromaset {
namespace {

// Records as the library delivers them: six fields of 256 bytes each.
std::vector<char> recordBuffer(const std::vector<std::vector<std::string>>& records) {
    // The buffer starts as all zeros, so a text shorter than its field is followed by zeros, and
    // the fields a test leaves out read as empty.
    std::vector<char> buffer(records.size() * kModelInfoRecordSize, '\0');
    for (size_t r = 0; r < records.size(); ++r) {
        for (size_t f = 0; f < records[r].size(); ++f) {
            const std::string& text = records[r][f];
            // Field f of record r starts at r * 1536 + f * 256, so field 2 of record 1 lies at
            // byte 2048. The minimum keeps a long text from running into the next field; a text of
            // 256 bytes or more leaves no closing zero.
            std::memcpy(buffer.data() + r * kModelInfoRecordSize + f * kModelInfoFieldSize,
                        text.data(), std::min(text.size(), kModelInfoFieldSize));
        }
    }
    return buffer;
}

// Each test first adds its sizes and its existing folders, then calls build, because the initial
// states are read from the folders while the records are added.
class ModelTreeTest : public ::testing::Test {
  protected:
    ModelTreeTest() {
        // An ICC folder counts 100 and a density folder 10, so a sum shows which kind of folder
        // went into it.
        for (const char* name : {"IX", "IY", "IZ", "IW"}) model.iccSizeTable.add(name, "100");
        for (const char* name : {"DX", "DY", "DZ"}) model.trcSizeTable.add(name, "10");
        model.iccSizeTable.add("Zero", "0");
        installed.iccDestDir = "/dest/ICCProFile/";
        installed.densityDestDir = "/dest/Density/";
        // The answer comes from the set as it is at the time of the call, so a folder inserted
        // after build is seen by a later reset. The path is noted before the answer, which lets a
        // test prove that no question was asked.
        installed.folderExists = [this](const std::string& path) {
            asked.push_back(path);
            return folders.contains(path);
        };
    }
    void build(const std::vector<std::vector<std::string>>& records) {
        const std::vector<char> buffer = recordBuffer(records);
        addModelRecords(model, "Printers", buffer.data(), static_cast<int>(records.size()),
                        installed);
    }
    // The tree as text: each node's key, state and children.
    std::string shape(NodeId node = 0) const {
        const CheckTree& tree = model.tree;
        std::string out = tree.key(node) + ":" + std::string(pictureKeyOf(tree.state(node)));
        // A leaf ends here without parentheses. One model with one set gives
        // "root:None(A:None(Ax:None))".
        if (tree.childCount(node) == 0) return out;
        out += "(";
        for (int row = 0; row < tree.childCount(node); ++row) {
            if (row > 0) out += " ";
            out += shape(tree.childAt(node, row));
        }
        return out + ")";
    }
    // A slash parts model and set here, unlike in the node keys, and a blank follows each entry,
    // so the expected texts end in a blank.
    std::string entries() const {
        std::string out;
        for (const ModelInfoRecord& r : model.modelInfoList)
            out += r.modelName + "/" + r.setName + " ";
        return out;
    }

    ModelTree model{test::asciiFold};
    InstalledSets installed;
    std::set<std::string> folders;
    std::vector<std::string> asked;
};

// A set's key is its model's name followed by its own, "A" and "y" giving "Ay", while the text
// shown is only "y". The root and the models start expanded, the sets do not.
TEST_F(ModelTreeTest, SetsOfOneModelGoUnderItInRecordOrder) {
    build({{"A", "x", "IX", "DX"}, {"A", "y", "IY", "DY"}, {"B", "z", "IZ", "DZ"}});
    EXPECT_EQ(shape(), "root:None(A:None(Ax:None Ay:None) B:None(Bz:None))");
    EXPECT_EQ(entries(), "A/x A/y B/z ");
    EXPECT_EQ(model.modelInfoCount(), 3);
    EXPECT_EQ(model.tree.text(0), "Printers");
    EXPECT_EQ(model.tree.text(model.tree.nodeByKey("Ay")), "y");
    EXPECT_TRUE(model.tree.expanded(0));
    EXPECT_TRUE(model.tree.expanded(model.tree.nodeByKey("B")));
    EXPECT_FALSE(model.tree.expanded(model.tree.nodeByKey("Ax")));
}

// The third record finds model A already there and adds its set to it, so the tree groups by model
// while the list keeps the order of the records.
TEST_F(ModelTreeTest, ModelsAppearInTheOrderOfTheirFirstRecord) {
    build({{"A", "x", "IX", "DX"}, {"B", "y", "IY", "DY"}, {"A", "z", "IZ", "DZ"}});
    EXPECT_EQ(shape(), "root:None(A:None(Ax:None Az:None) B:None(By:None))");
    EXPECT_EQ(entries(), "A/x B/y A/z ");
}

// A record is dropped when its two sizes add up to 0, whether a name is listed with 0, not listed
// or empty. One size is enough to keep it, and model C gets no node because its only record is
// dropped.
TEST_F(ModelTreeTest, RecordsWithoutASizeAreNotShown) {
    build({{"A", "zero", "Zero", "Missing"},
           {"A", "missing", "Missing", "Missing"},
           {"A", "icc", "IX", "Missing"},
           {"B", "density", "Missing", "DZ"},
           {"C", "none", "", ""}});
    EXPECT_EQ(shape(), "root:None(A:None(Aicc:None) B:None(Bdensity:None))");
    EXPECT_EQ(entries(), "A/icc B/density ");
    EXPECT_EQ(model.modelInfoCount(), 2);
}

// Each size is rounded and bounded before the two are added: -20 and 10 give -10, and two huge
// ones give 4294967294, which needs the 64-bit sum.
TEST_F(ModelTreeTest, SizesAreRoundedHalfToEvenAndBounded) {
    model.iccSizeTable.add("Half", "0.5");
    model.iccSizeTable.add("OneAndHalf", "1.5");
    model.iccSizeTable.add("Negative", "-20");
    model.iccSizeTable.add("Huge", "1e12");
    model.trcSizeTable.add("Huge", "1e12");
    const struct {
        const char* icc;
        const char* density;
        int64_t size;
    } cases[] = {{"Half", "", 0},
                 {"OneAndHalf", "", 2},
                 {"Negative", "DX", -10},
                 {"Huge", "Huge", 2 * int64_t{2147483647}}};
    for (const auto& c : cases) {
        ModelInfoRecord record{"M", "s", c.icc, c.density, "", ""};
        EXPECT_EQ(recordSize(model, record), c.size) << c.icc;
    }
}

// One of a set's two folders is enough: y is found by its density folder, z by its ICC folder. A
// has one set of two, so it and the root become Some.
TEST_F(ModelTreeTest, InitialStatesComeFromTheDestinationsFolders) {
    folders = {"/dest/Density/DY", "/dest/ICCProFile/IZ"};
    build({{"A", "x", "IX", "DX"}, {"A", "y", "IY", "DY"}, {"B", "z", "IZ", "DZ"}});
    EXPECT_EQ(shape(), "root:Some(A:Some(Ax:None Ay:All) B:All(Bz:All))");
}

TEST_F(ModelTreeTest, EverySetInstalledMakesEveryNodeAll) {
    folders = {"/dest/ICCProFile/IX", "/dest/ICCProFile/IY", "/dest/Density/DZ"};
    build({{"A", "x", "IX", "DX"}, {"A", "y", "IY", "DY"}, {"B", "z", "IZ", "DZ"}});
    EXPECT_EQ(shape(), "root:All(A:All(Ax:All Ay:All) B:All(Bz:All))");
}

// The empty name joined to the ICC folder gives that folder itself, which exists, so the set
// counts as installed although DW is not there. DW needs a size, or the record would be dropped.
TEST_F(ModelTreeTest, AnEmptyIccFolderNameLooksAtTheIccFolderItself) {
    model.trcSizeTable.add("DW", "5");
    folders = {"/dest/ICCProFile/"};
    build({{"A", "w", "", "DW"}});
    EXPECT_EQ(shape(), "root:All(A:All(Aw:All))");
    EXPECT_NE(std::find(asked.begin(), asked.end(), "/dest/ICCProFile/"), asked.end());
}

// The size keeps the record in the tree, and the folders the names would lead to are said to
// exist. The state is None all the same, and the names are turned away before the disk is asked.
TEST_F(ModelTreeTest, NamesLeadingOutOfTheDestinationAreNeverThere) {
    model.iccSizeTable.add("../../etc", "5");
    folders = {"/dest/ICCProFile/../../etc", "/etc"};
    build({{"A", "w", "../../etc", "/etc"}});
    EXPECT_EQ(shape(), "root:None(A:None(Aw:None))");
    EXPECT_TRUE(asked.empty());
}

TEST_F(ModelTreeTest, DuplicateSetKeysShareOneNodeWithTheLaterRecordsState) {
    // Only the first record's folder exists, so the shared node is All after that record and None
    // once the later ones have set it.
    folders = {"/dest/ICCProFile/IX"};
    build({{"A", "x", "IX", "DX"}, {"A", "x", "IY", "DY"}, {"Ax", "", "IZ", "DZ"}});
    // The third record's set key "Ax" is taken too: its model "Ax" is that set node.
    EXPECT_EQ(shape(), "root:None(A:None(Ax:None))");
    EXPECT_EQ(entries(), "A/x A/x Ax/ ");
    model.tree.toggleNodeCheck(model.tree.nodeByKey("Ax"));
    // All three entries have the key "Ax", so the one selected node brings in the folders of each:
    // 3 * 110 = 330.
    EXPECT_EQ(selectedBytes(model), 100 + 10 + 100 + 10 + 100 + 10);
}

TEST_F(ModelTreeTest, ResetGivesEachSetItsStateFromTheDestinationAsItIsNow) {
    folders = {"/dest/ICCProFile/IX"};
    build({{"A", "x", "IX", "DX"}, {"A", "y", "IY", "DY"}, {"B", "z", "IZ", "DZ"}});
    // B is collapsed so that the check after the reset can show that expansion is left as the user
    // had it.
    model.tree.setExpanded(model.tree.nodeByKey("B"), false);
    model.tree.toggleNodeCheck(model.tree.nodeByKey("Ax"));
    model.tree.toggleNodeCheck(model.tree.nodeByKey("B"));
    EXPECT_EQ(shape(), "root:Some(A:None(Ax:None Ay:None) B:All(Bz:All))");
    folders.insert("/dest/Density/DY");  // installed meanwhile
    resetToDefault(model, installed);
    EXPECT_EQ(shape(), "root:Some(A:All(Ax:All Ay:All) B:None(Bz:None))");
    EXPECT_FALSE(model.tree.expanded(model.tree.nodeByKey("B")));
    EXPECT_EQ(model.modelInfoCount(), 3);
}

// x and y share an ICC folder, x and z the density folder DX. Each is counted once, which leaves
// Shared, DX, DY and IZ: 1120.
TEST_F(ModelTreeTest, SelectedBytesCountSharedFoldersOnce) {
    model.iccSizeTable.add("Shared", "1000");
    build({{"A", "x", "Shared", "DX"}, {"A", "y", "Shared", "DY"}, {"B", "z", "IZ", "DX"}});
    EXPECT_EQ(selectedBytes(model), 0);
    model.tree.toggleNodeCheck(model.tree.nodeByKey("root"));
    EXPECT_EQ(selectedBytes(model), 1000 + 10 + 10 + 100);
}

TEST_F(ModelTreeTest, SelectedBytesAgreeWithTheSumOverTheListAfterRandomToggles) {
    std::vector<std::vector<std::string>> records;
    for (int r = 0; r < 60; ++r) {
        // Every third record spells its ICC folder with a small "f", so it meets the others only
        // through the fold. Model and set names repeat after 4 * 13 = 52 records, so the last
        // eight share nodes with the first eight.
        const std::string icc = "F" + std::to_string(r % 7), density = "d" + std::to_string(r % 5);
        model.iccSizeTable.add(icc, std::to_string(1000 + r));
        model.trcSizeTable.add(density, std::to_string(7 * r + 1));
        records.push_back({"M" + std::to_string(r % 4), "s" + std::to_string(r % 13),
                           r % 3 ? icc : "f" + std::to_string(r % 7), density});
    }
    build(records);
    // The fixed seed gives the same toggles on each run, so a failing step can be repeated.
    std::mt19937 random(7);
    for (int step = 0; step < 200; ++step) {
        const NodeId node = static_cast<NodeId>(random() % model.tree.nodeCount());
        model.tree.toggleNodeCheck(node);
        ASSERT_EQ(selectedBytes(model),
                  selectionTotal(model.tree, model.modelInfoList, model.iccSizeTable,
                                 model.trcSizeTable, model.fold));
    }
}

// Both records are all zeros and are dropped for want of a size, yet the root is still made.
TEST_F(ModelTreeTest, NoRecordsGiveTheRootAlone) {
    std::vector<char> zeros(2 * kModelInfoRecordSize, '\0');
    addModelRecords(model, "Printers", zeros.data(), 2, installed);
    EXPECT_EQ(shape(), "root:None");
    EXPECT_EQ(model.modelInfoCount(), 0);
    EXPECT_EQ(selectedBytes(model), 0);
}

}  // namespace
}  // namespace chromaset
