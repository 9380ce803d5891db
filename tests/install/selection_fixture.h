// SPDX-License-Identifier: MIT
// Model trees for the tests of the installs from the selection: records given as texts, set
// nodes under model nodes under the root, in record order, every set "None" until selected.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "copy_fixture.h"
#include "core/tree/model_tree.h"

namespace chromaset::test {

struct SetRecord {
    std::string model;
    std::string set;
    std::string icc;
    std::string density;
    std::string ppd;
};

// Names compare exactly unless `fold` says otherwise.
inline std::unique_ptr<ModelTree> makeModelTree(
    const std::vector<SetRecord>& records,
    NameFold fold = [](std::string_view name) { return std::string(name); }) {
    auto model = std::make_unique<ModelTree>(std::move(fold));
    CheckTree& tree = model->tree;
    const NodeId root = tree.addNode(kNoNode, "root", "Printers");
    tree.setState(root, CheckState::None);
    for (const SetRecord& r : records) {
        NodeId modelNode = tree.nodeByKey(r.model);
        if (modelNode == kNoNode) modelNode = tree.addNode(root, r.model, r.model);
        const NodeId setNode = tree.addNode(modelNode, r.model + r.set, r.set);
        if (setNode != kNoNode) {
            tree.setState(setNode, CheckState::None);
            tree.updateParentCheckState(setNode);
            tree.updateParentCheckState(modelNode);
        }
        ModelInfoRecord record;
        record.modelName = r.model;
        record.setName = r.set;
        record.iccFolderName = r.icc;
        record.densityFolderName = r.density;
        record.ppdFileName = r.ppd;
        model->modelInfoList.push_back(record);
    }
    return model;
}

// Toggles the set node of a set key, as a click on its picture does.
inline void toggleSet(ModelTree& model, const std::string& setKey) {
    model.tree.toggleNodeCheck(model.tree.nodeByKey(setKey));
}

inline CheckState stateOf(const ModelTree& model, const std::string& key) {
    return model.tree.state(model.tree.nodeByKey(key));
}

}  // namespace chromaset::test
