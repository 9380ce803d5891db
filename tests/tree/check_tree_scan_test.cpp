// SPDX-License-Identifier: MIT
// The check tree's counted parent states against a plain implementation of the sibling scan:
// after random toggles, direct state changes and propagations on random trees, every node
// has the state the scan gives.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "core/tree/check_tree.h"

namespace chromaset {
namespace {

// The rules written as they read: walk the siblings from the first one along Next.
struct ScanTree {
    // A node's number is its index in `nodes`. Children stand in the order they were added, which
    // is the sibling order.
    struct Node {
        int parent = -1;
        std::vector<int> children;
        CheckState state = CheckState::Unset;
    };
    std::vector<Node> nodes;

    // Pushes the node's state down to all its descendants: All gives All, while Unset, None and
    // Some give None. Each child is written before the recursion, which reads it for the next
    // level.
    void setChildren(int node) {
        for (int child : nodes[node].children) {
            nodes[child].state =
                nodes[node].state == CheckState::All ? CheckState::All : CheckState::None;
            setChildren(child);
        }
    }
    // Works out the states above `node` level by level up to the root; `node` itself keeps its
    // state.
    void updateParent(int node) {
        while (nodes[node].parent != -1) {
            const int parent = nodes[node].parent;
            bool sawAll = false, sawNone = false, sawSome = false;
            for (int sibling : nodes[parent].children) {
                const CheckState s = nodes[sibling].state;
                // One Some child settles the parent whatever the others are, so the walk can stop.
                if (s == CheckState::Some) {
                    sawSome = true;
                    break;
                }
                if (s == CheckState::All) sawAll = true;
                if (s == CheckState::None) sawNone = true;
            }
            // An Unset child sets no flag: All beside Unset gives All, and when every child is
            // Unset no branch applies and the parent keeps its state.
            if (sawSome || (sawAll && sawNone))
                nodes[parent].state = CheckState::Some;
            else if (sawNone)
                nodes[parent].state = CheckState::None;
            else if (sawAll)
                nodes[parent].state = CheckState::All;
            if (nodes[parent].parent == -1) return;
            node = parent;
        }
    }
    // All and Unset turn to None, None and Some to All. The new state must stand before it is
    // pushed down and before the parents are worked out from it.
    void toggle(int node) {
        const CheckState s = nodes[node].state;
        nodes[node].state =
            (s == CheckState::None || s == CheckState::Some) ? CheckState::All : CheckState::None;
        setChildren(node);
        updateParent(node);
    }
};

TEST(CheckTreeScan, CountedStatesEqualTheSiblingScanAfterRandomChanges) {
    // The seed is fixed, so a failing round and step come up again on the next run.
    std::mt19937 random(20261220);
    auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const CheckState states[] = {CheckState::Unset, CheckState::None, CheckState::Some,
                                 CheckState::All};
    for (int round = 0; round < 200; ++round) {
        CheckTree tree;
        ScanTree scan;
        // Adds the node to both trees and checks that they number it alike, since each later step
        // addresses both with one number.
        auto add = [&](int parent) {
            const int id = static_cast<int>(scan.nodes.size());
            ASSERT_EQ(tree.addNode(parent, "n" + std::to_string(id), ""), id);
            scan.nodes.push_back({parent, {}, CheckState::Unset});
            if (parent >= 0) scan.nodes[parent].children.push_back(id);
        };
        add(-1);
        const int inner = 1 + below(6);
        for (int m = 0; m < inner; ++m) {
            add(below(static_cast<int>(scan.nodes.size())));
        }
        // A leaf may hang below any earlier node, another leaf included. With 1 to 6 inner nodes
        // and 1 to 40 leaves, a tree has 3 to 47 nodes.
        const int leaves = 1 + below(40);
        for (int l = 0; l < leaves; ++l) add(below(static_cast<int>(scan.nodes.size())));
        const int count = static_cast<int>(scan.nodes.size());
        // The start states need not fit each other (an All parent over None children, say), so the
        // rules are also tried on states that toggling alone would not leave.
        for (int n = 0; n < count; ++n) {
            const CheckState s = states[below(4)];
            tree.setState(n, s);
            scan.nodes[n].state = s;
        }
        for (int step = 0; step < 60; ++step) {
            const int n = below(count);
            switch (below(4)) {
                case 0:
                case 1:
                    tree.toggleNodeCheck(n);
                    scan.toggle(n);
                    break;
                case 2: {
                    const CheckState s = states[below(4)];
                    tree.setState(n, s);
                    scan.nodes[n].state = s;
                    tree.updateParentCheckState(n);
                    scan.updateParent(n);
                    break;
                }
                default:
                    tree.setChildrenCheckState(n);
                    scan.setChildren(n);
                    break;
            }
            // Comparing the whole tree after each step catches a wrong change to an unrelated node
            // too, and stops at the first step where the two differ.
            for (int k = 0; k < count; ++k) {
                ASSERT_EQ(tree.state(k), scan.nodes[k].state)
                    << "round " << round << " step " << step << " node " << k;
            }
        }
    }
}

}  // namespace
}  // namespace chromaset
