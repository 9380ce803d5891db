#include "core/tree/model_tree.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "core/tree/selection_size.h"
#include "core/util/text/contained_name.h"
#include "core/util/text/event_log.h"
#include "core/util/text/numeric_value.h"

namespace chromaset {
namespace {

int64_t boundedSize(const SizeTable& table, const std::string& name) {
    const double value = roundHalfEven(table.sizeOf(name));
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    if (!(value >= low)) return value != value ? 0 : static_cast<int64_t>(low);  // NaN: 0
    return static_cast<int64_t>(std::min(value, high));
}

bool installedFolder(const InstalledSets& installed, const std::string& folder,
                     const std::string& name) {
    if (leadsOutside(name)) {
        logEvent("skip", "model folder \"" + name + "\" leads outside the destination");
        return false;
    }
    return installed.folderExists(folder + name);
}

}  // namespace

CheckState InstalledSets::initialState(const ModelInfoRecord& record) const {
    const bool installed = installedFolder(*this, densityDestDir, record.densityFolderName) ||
                           installedFolder(*this, iccDestDir, record.iccFolderName);
    return installed ? CheckState::All : CheckState::None;
}

int64_t recordSize(const ModelTree& model, const ModelInfoRecord& record) {
    return boundedSize(model.iccSizeTable, record.iccFolderName) +
           boundedSize(model.trcSizeTable, record.densityFolderName);
}

void addModelRecords(ModelTree& model, const std::string& rootNodeText, const char* buffer,
                     int count, const InstalledSets& installed) {
    CheckTree& tree = model.tree;
    const NodeId root = tree.addNode(kNoNode, "root", rootNodeText);
    if (root != kNoNode) {
        tree.setExpanded(root, true);
        tree.setState(root, CheckState::None);
    }
    for (int r = 0; r < count; ++r) {
        ModelInfoRecord record = modelInfoRecordAt(buffer, static_cast<size_t>(r));
        if (recordSize(model, record) <= 0) continue;  // nothing to install: not shown
        NodeId modelNode = tree.nodeByKey(record.modelName);
        if (modelNode == kNoNode) {
            modelNode = tree.addNode(tree.nodeByKey("root"), record.modelName, record.modelName);
            tree.setExpanded(modelNode, true);
        }
        const std::string setKey = record.setKey();
        tree.addNode(modelNode, setKey, record.setName);  // an existing key adds nothing
        const NodeId setNode = tree.nodeByKey(setKey);
        tree.setState(setNode, installed.initialState(record));
        tree.updateParentCheckState(setNode);
        tree.updateParentCheckState(tree.nodeByKey(record.modelName));
        model.modelInfoList.push_back(std::move(record));
    }
}

void resetToDefault(ModelTree& model, const InstalledSets& installed) {
    CheckTree& tree = model.tree;
    for (const ModelInfoRecord& record : model.modelInfoList) {
        const NodeId setNode = tree.nodeByKey(record.setKey());
        if (setNode == kNoNode) continue;
        tree.setState(setNode, installed.initialState(record));
        tree.updateParentCheckState(setNode);
        if (const NodeId modelNode = tree.nodeByKey(record.modelName); modelNode != kNoNode) {
            tree.updateParentCheckState(modelNode);
        }
    }
}

namespace {

void prepareSizes(const ModelTree& model) {
    ModelTree::EntrySizes& sizes = model.sizes;
    sizes = {};
    std::unordered_map<std::string, int32_t> iccNumbers;
    std::unordered_map<std::string, int32_t> densityNumbers;
    // Spellings seen already -> their number, so a name repeated as written needs no fold.
    std::unordered_map<std::string, int32_t> iccSpellings;
    std::unordered_map<std::string, int32_t> densitySpellings;
    const auto number = [&](std::unordered_map<std::string, int32_t>& numbers,
                            std::unordered_map<std::string, int32_t>& spellings,
                            std::vector<double>& bytes, const SizeTable& table,
                            const std::string& name) {
        if (const auto seen = spellings.find(name); seen != spellings.end()) return seen->second;
        const auto [place, added] =
            numbers.try_emplace(model.fold(name), static_cast<int32_t>(bytes.size()));
        if (added) bytes.push_back(table.sizeOf(name));
        spellings.emplace(name, place->second);
        return place->second;
    };
    for (const ModelInfoRecord& entry : model.modelInfoList) {
        sizes.nodes.push_back(model.tree.nodeByKey(entry.setKey()));
        sizes.iccFolder.push_back(number(iccNumbers, iccSpellings, sizes.iccBytes,
                                         model.iccSizeTable, entry.iccFolderName));
        sizes.densityFolder.push_back(number(densityNumbers, densitySpellings, sizes.densityBytes,
                                             model.trcSizeTable, entry.densityFolderName));
    }
    sizes.entries = model.modelInfoList.size();
    sizes.ready = true;
}

}  // namespace

double selectedBytes(const ModelTree& model) {
    if (model.modelInfoList.empty()) return 0;
    if (!model.sizes.ready || model.sizes.entries != model.modelInfoList.size()) {
        prepareSizes(model);
    }
    const ModelTree::EntrySizes& sizes = model.sizes;
    // Counted in entry order, each folder once, as the sum over the list gives it.
    std::vector<bool> iccSeen(sizes.iccBytes.size());
    std::vector<bool> densitySeen(sizes.densityBytes.size());
    double total = 0;
    for (size_t i = 0; i < sizes.entries; ++i) {
        const NodeId node = sizes.nodes[i];
        if (node == kNoNode || model.tree.state(node) != CheckState::All) continue;
        const int32_t icc = sizes.iccFolder[i];
        if (!iccSeen[icc]) {
            iccSeen[icc] = true;
            total += sizes.iccBytes[icc];
        }
        const int32_t density = sizes.densityFolder[i];
        if (!densitySeen[density]) {
            densitySeen[density] = true;
            total += sizes.densityBytes[density];
        }
    }
    return total;
}

}  // namespace chromaset
