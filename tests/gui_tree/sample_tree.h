// SPDX-License-Identifier: MIT
// A small model tree for the GUI tests: the root "Printers", model A with sets x and y,
// model B with set z; every node expanded but the sets, set states as given.
#pragma once

#include <string>

#include "core/tree/check_tree.h"

namespace chromaset::test {

inline void buildSampleTree(CheckTree& tree, CheckState x = CheckState::None,
                            CheckState y = CheckState::None, CheckState z = CheckState::None) {
    const NodeId root = tree.addNode(kNoNode, "root", "Printers");
    tree.setExpanded(root, true);
    tree.setState(root, CheckState::None);
    const struct {
        const char* model;
        const char* set;
        CheckState state;
    } sets[] = {{"A", "x", x}, {"A", "y", y}, {"B", "z", z}};
    for (const auto& s : sets) {
        NodeId model = tree.nodeByKey(s.model);
        if (model == kNoNode) {
            model = tree.addNode(root, s.model, std::string("Model ") + s.model);
            tree.setExpanded(model, true);
        }
        const NodeId set =
            tree.addNode(model, std::string(s.model) + s.set, std::string("Set ") + s.set);
        tree.setState(set, s.state);
        tree.updateParentCheckState(set);
        tree.updateParentCheckState(model);
    }
}

// The states of root, A, Ax, Ay, B, Bz as their first letters.
inline std::string sampleStates(const CheckTree& tree) {
    std::string out;
    for (const char* key : {"root", "A", "Ax", "Ay", "B", "Bz"}) {
        out += pictureKeyOf(tree.state(tree.nodeByKey(key))).substr(0, 1);
    }
    return out;
}

}  // namespace chromaset::test
