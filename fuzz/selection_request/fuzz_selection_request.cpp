// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as a selection text and applies it to a small tree, checking what
// holds for every input: every request names a model and a set that are not empty and hold
// no line end, the requests and problems together never outnumber the lines, and afterwards
// every set node is "All" or "None" and its model follows the sets under it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/install/selection_request.h"

namespace {

void fillTree(chromaset::ModelTree& model) {
    using namespace chromaset;
    CheckTree& tree = model.tree;
    const NodeId root = tree.addNode(kNoNode, "root", "Printers");
    tree.setState(root, CheckState::None);
    const char* sets[][2] = {{"A", "x"}, {"A", "y"}, {"B", "z"}, {"A B", "x\ty"}};
    for (const auto& s : sets) {
        NodeId node = tree.nodeByKey(s[0]);
        if (node == kNoNode) node = tree.addNode(root, s[0], s[0]);
        const NodeId set = tree.addNode(node, std::string(s[0]) + s[1], s[1]);
        tree.setState(set, CheckState::None);
        tree.updateParentCheckState(set);
        ModelInfoRecord record;
        record.modelName = s[0];
        record.setName = s[1];
        model.modelInfoList.push_back(record);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace chromaset;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SelectionRequest request = parseSelectionRequest(text);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (request.sets.size() + request.problems.size() > lines + 1) std::abort();
    for (const SetRequest& set : request.sets) {
        if (set.model.empty() || set.set.empty()) std::abort();
        if (set.model.find_first_of("\n\t") != std::string::npos) std::abort();
        if (set.set.find('\n') != std::string::npos) std::abort();
    }
    ModelTree model(NameFold([](std::string_view name) { return std::string(name); }));
    fillTree(model);
    applySelectionRequest(model, request);
    const CheckTree& tree = model.tree;
    for (const ModelInfoRecord& record : model.modelInfoList) {
        const NodeId set = tree.nodeByKey(record.setKey());
        const CheckState state = tree.state(set);
        if (state != CheckState::All && state != CheckState::None) std::abort();
        const NodeId parent = tree.parent(set);
        bool all = true;
        bool none = true;
        for (int row = 0; row < tree.childCount(parent); ++row) {
            const CheckState child = tree.state(tree.childAt(parent, row));
            all = all && child == CheckState::All;
            none = none && child == CheckState::None;
        }
        const CheckState expected = all    ? CheckState::All
                                    : none ? CheckState::None
                                           : CheckState::Some;
        if (tree.state(parent) != expected) std::abort();
    }
    return 0;
}
