// SPDX-License-Identifier: MIT
// The check states of the tri-state tree: toggling, pushing states down and working them out
// upward, and the tree operations the rest of the program relies on.
#include "core/tree/check_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chromaset {
namespace {

// root
// +- A: a1 a2 a3
// +- B: b1
// +- C: c1 c2
class SmallTree {
  public:
    // Builds the tree with every set, model and root at None. A set's key is its model's key and a
    // number from 1, such as "A2".
    SmallTree() {
        root = tree.addNode(kNoNode, "root", "Models");
        for (const auto& [model, sets] :
             std::vector<std::pair<std::string, int>>{{"A", 3}, {"B", 1}, {"C", 2}}) {
            const NodeId m = tree.addNode(root, model, model);
            for (int s = 1; s <= sets; ++s) {
                const std::string key = model + std::to_string(s);
                tree.setState(tree.addNode(m, key, key), CheckState::None);
            }
        }
        // A new node is Unset, so the models and the root need their None set as well; setting the
        // leaves does not reach them.
        for (const char* key : {"A", "B", "C", "root"}) at(key, CheckState::None);
    }
    NodeId node(const std::string& key) const { return tree.nodeByKey(key); }
    // Sets this one node only: nothing is pushed down or worked out upward, so a test can arrange
    // states that do not fit each other.
    void at(const std::string& key, CheckState state) { tree.setState(node(key), state); }
    // The states of every node in key order: root A A1 A2 A3 B B1 C C1 C2.
    std::string states() const {
        std::string out;
        for (const char* key : {"root", "A", "A1", "A2", "A3", "B", "B1", "C", "C1", "C2"}) {
            const CheckState s = tree.state(node(key));
            // The first letter of the picture key stands for the state: A, S or N. Unset has an
            // empty key and so no first letter, hence the '-'.
            out += s == CheckState::Unset ? '-' : pictureKeyOf(s)[0];
        }
        return out;
    }

    CheckTree tree;
    NodeId root = kNoNode;
};

// Each case changes some states of an all-None tree, toggles one node and compares all ten nodes,
// so a change that spreads too far shows up too. In the first case A2 turns All; A then has All
// beside None and becomes Some, and a Some child makes the root Some: "SSNANNNNNN".
TEST(CheckTreeRules, TogglesAsTheRulesSay) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, CheckState>> before;  // set directly first
        const char* toggled;
        const char* expected;  // root A A1 A2 A3 B B1 C C1 C2
    } cases[] = {
        {"a None leaf becomes All; its model and the root become Some", {}, "A2", "SSNANNNNNN"},
        {"the only leaf of a model makes the model All", {}, "B1", "SNNNNAANNN"},
        {"the root is All once every model is",
         {{"A", CheckState::All},
          {"A1", CheckState::All},
          {"A2", CheckState::All},
          {"A3", CheckState::All},
          {"C", CheckState::All},
          {"C1", CheckState::All},
          {"C2", CheckState::All}},
         "B1",
         "AAAAAAAAAA"},
        {"an All leaf among None siblings turns everything up to the root None",
         {{"C2", CheckState::All}, {"C", CheckState::Some}, {"root", CheckState::Some}},
         "C2",
         "NNNNNNNNNN"},
        {"a Some node becomes All with all its descendants",
         {{"A1", CheckState::All}, {"A", CheckState::Some}, {"root", CheckState::Some}},
         "A",
         "SAAAANNNNN"},
        {"the root None makes every node All", {}, "root", "AAAAAAAAAA"},
        {"the root All makes every node None",
         {{"root", CheckState::All}, {"B", CheckState::All}, {"B1", CheckState::All}},
         "root",
         "NNNNNNNNNN"},
        {"the root Some makes every node All",
         {{"root", CheckState::Some}, {"A1", CheckState::All}},
         "root",
         "AAAAAAAAAA"},
        {"a node without a state becomes None",
         {{"A2", CheckState::Unset}, {"A1", CheckState::All}},
         "A2",
         "SSANNNNNNN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree for each case: `before` lists only what differs from None.
        SmallTree t;
        for (const auto& [key, state] : c.before) t.at(key, state);
        t.tree.toggleNodeCheck(t.node(c.toggled));
        EXPECT_EQ(t.states(), c.expected);
    }
}

// Checks how A's state follows from its three sets. Unset sets do not count: A1 at All with A2 and
// A3 Unset makes A All, and with all three Unset A keeps what it had.
TEST(CheckTreeRules, ParentsFollowTheirChildrenOrKeepTheirStateWhenNoneHasOne) {
    SmallTree t;
    const struct {
        const char* name;
        std::vector<std::pair<const char*, CheckState>> children;  // of A
        CheckState aBefore;
        CheckState expected;
    } cases[] = {
        {"only None", {}, CheckState::All, CheckState::None},
        {"only All",
         {{"A1", CheckState::All}, {"A2", CheckState::All}, {"A3", CheckState::All}},
         CheckState::None,
         CheckState::All},
        {"All and None", {{"A3", CheckState::All}}, CheckState::None, CheckState::Some},
        {"a Some child", {{"A1", CheckState::Some}}, CheckState::None, CheckState::Some},
        {"All and no state",
         {{"A1", CheckState::All}, {"A2", CheckState::Unset}, {"A3", CheckState::Unset}},
         CheckState::None,
         CheckState::All},
        {"no child with a state",
         {{"A1", CheckState::Unset}, {"A2", CheckState::Unset}, {"A3", CheckState::Unset}},
         CheckState::Some,
         CheckState::Some},
        {"no child with a state, parent without one",
         {{"A1", CheckState::Unset}, {"A2", CheckState::Unset}, {"A3", CheckState::Unset}},
         CheckState::Unset,
         CheckState::Unset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one tree, so the sets go back to None before a case applies its own
        // states.
        for (const char* key : {"A1", "A2", "A3"}) t.at(key, CheckState::None);
        for (const auto& [key, state] : c.children) t.at(key, state);
        // A starts from a state other than the expected one, except where the case is that A keeps
        // its state; otherwise an update that did nothing would pass.
        t.at("A", c.aBefore);
        // The update starts at A2 but reads all of A's sets, so a case may change any of them.
        t.tree.updateParentCheckState(t.node("A2"));
        EXPECT_EQ(t.tree.state(t.node("A")), c.expected);
    }
}

TEST(CheckTreeRules, UpdatingTheRootDoesNothingAndAModelUpdatesOnlyTheRoot) {
    SmallTree t;
    t.at("A1", CheckState::All);  // A stays None: nothing propagated yet
    // The root has no parent to work out, so the All of A1 does not travel up from here.
    t.tree.updateParentCheckState(t.root);
    EXPECT_EQ(t.states(), "NNANNNNNNN");
    t.at("A", CheckState::All);
    // An update looks only above the node it is given. A is All beside B and C at None, so the
    // root becomes Some, while A is not worked out again from its own sets.
    t.tree.updateParentCheckState(t.node("A"));
    EXPECT_EQ(t.states(), "SAANNNNNNN");  // A keeps the All set directly; the root follows it
}

// Nothing lies below a leaf, and the call does not work upward either: A and the root stay None
// above an A1 that is All.
TEST(CheckTreeRules, SetChildrenOnALeafDoesNothing) {
    SmallTree t;
    t.at("A1", CheckState::All);
    t.tree.setChildrenCheckState(t.node("A1"));
    EXPECT_EQ(t.states(), "NNANNNNNNN");
}

// After the toggle every node is All. With A then set to Some, pushing down turns A1 to A3 to
// None, since only All is handed on as it is; A, the root and the other models keep their states.
TEST(CheckTreeRules, SetChildrenGivesNoneBelowANodeThatIsNotAll) {
    SmallTree t;
    t.tree.toggleNodeCheck(t.root);
    t.at("A", CheckState::Some);
    t.tree.setChildrenCheckState(t.node("A"));
    EXPECT_EQ(t.states(), "ASNNNAAAAA");
}

TEST(CheckTree, KeysAreUniqueAndNavigationEndsWhereTheTreeDoes) {
    CheckTree tree;
    const NodeId root = tree.addNode(kNoNode, "root", "Models");
    const NodeId a = tree.addNode(root, "A", "A");
    const NodeId ax = tree.addNode(a, "Ax", "x");
    const NodeId ay = tree.addNode(a, "Ay", "y");
    // Keys are unique in the whole tree, not just among siblings: "Ax" already stands below A, so
    // adding it below the root fails and the count stays at 4.
    EXPECT_EQ(tree.addNode(root, "Ax", "again"), kNoNode);
    EXPECT_EQ(tree.nodeCount(), 4u);
    EXPECT_EQ(tree.nodeByKey("Ax"), ax);
    // Keys are compared with their case.
    EXPECT_EQ(tree.nodeByKey("ax"), kNoNode);
    EXPECT_EQ(tree.text(ay), "y");
    EXPECT_EQ(tree.parent(root), kNoNode);
    EXPECT_EQ(tree.parent(ay), a);
    EXPECT_EQ(tree.root(ay), root);
    EXPECT_EQ(tree.firstSibling(ay), ax);
    EXPECT_EQ(tree.next(ax), ay);
    EXPECT_EQ(tree.next(ay), kNoNode);
    EXPECT_EQ(tree.child(a), ax);
    EXPECT_EQ(tree.child(ax), kNoNode);
    // Rows count from 0 among the siblings.
    EXPECT_EQ(tree.row(ay), 1);
    EXPECT_EQ(tree.state(a), CheckState::Unset);
}

// Any text but the three exact keys gives Unset, and Unset gives the empty key back, so the two
// functions agree on a node without a picture.
TEST(CheckTree, PictureKeysAreCaseSensitive) {
    EXPECT_EQ(checkStateOfPictureKey("All"), CheckState::All);
    EXPECT_EQ(checkStateOfPictureKey("Some"), CheckState::Some);
    EXPECT_EQ(checkStateOfPictureKey("None"), CheckState::None);
    EXPECT_EQ(checkStateOfPictureKey("ALL"), CheckState::Unset);
    EXPECT_EQ(checkStateOfPictureKey(""), CheckState::Unset);
    EXPECT_EQ(pictureKeyOf(CheckState::Unset), "");
}

// Writes each call down as a line of text, such as "state 1" for node 1, so that one comparison
// checks which events came, in which order and how many.
class RecordingObserver : public CheckTreeObserver {
  public:
    std::vector<std::string> events;
    void nodeAboutToBeAdded(NodeId parent, int row) override {
        events.push_back("add " + std::to_string(parent) + ":" + std::to_string(row));
    }
    void stateChanged(NodeId node) override { events.push_back("state " + std::to_string(node)); }
    void changesEnded() override { events.push_back("end"); }
    void treeGone() override { events.push_back("gone"); }
};

TEST(CheckTree, AnObserverHearsEachChangeAndOneEndPerOperation) {
    RecordingObserver seen;  // outlives the tree, which tells it when it goes
    CheckTree tree;
    tree.setObserver(&seen);
    const NodeId root = tree.addNode(kNoNode, "root", "");
    const NodeId a = tree.addNode(root, "a", "");
    tree.setState(a, CheckState::None);
    tree.setState(a, CheckState::None);  // no change, no event
    // Drops the events of the set-up, so that only those of the toggle are compared.
    seen.events.clear();
    tree.toggleNodeCheck(a);
    // Node 1 goes from None to All. The root, node 0, was Unset and follows its only child to All.
    // The end comes once, after both changes.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"state 1", "state 0", "end"}));
    seen.events.clear();
    // The root is All already, so there is no state event, and without a change no end event
    // either.
    tree.updateParentCheckState(a);  // nothing changes
    EXPECT_TRUE(seen.events.empty());
}

TEST(CheckTree, TellsItsObserverWhenItGoes) {
    RecordingObserver seen;
    {
        // The inner scope destroys the tree while the observer still lives, so its last call can
        // be recorded.
        CheckTree tree;
        tree.setObserver(&seen);
    }
    EXPECT_EQ(seen.events, std::vector<std::string>{"gone"});
}

}  // namespace
}  // namespace chromaset
