// SPDX-License-Identifier: MIT
#include "core/tree/model_tree.h"

#include <algorithm>
#include <limits>

#include "core/tree/selection_size.h"
#include "core/util/text/contained_name.h"
#include "core/util/text/event_log.h"
#include "core/util/text/numeric_value.h"

namespace chromaset {
namespace {

int64_t boundedSize(const SizeTable& table, SizeTable::Entry entry) {
    const double value = roundHalfEven(entry == SizeTable::kNoEntry ? 0.0 : table.sizeAt(entry));
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    // The negated comparison also catches NaN, which compares false with everything and must not
    // reach the integer cast.
    if (!(value >= low)) return value != value ? 0 : static_cast<int64_t>(low);  // NaN: 0
    // Bounded before the cast: 3e9 becomes 2147483647, and two such values still add up without
    // overflow in 64 bits.
    return static_cast<int64_t>(std::min(value, high));
}

// The entry sizes stay a true account of the list when they were one before the list grew.
bool sizesFollowList(const ModelTree& model) {
    const ModelTree::EntrySizes& sizes = model.sizes;
    // The extra slot belongs to names in no table, so a table of 3 entries needs 4 sizes; a table
    // that has grown since fails this test.
    return sizes.ready && sizes.entries == model.modelInfoList.size() &&
           sizes.iccBytes.size() == model.iccSizeTable.size() + 1 &&
           sizes.densityBytes.size() == model.trcSizeTable.size() + 1;
}

std::vector<double> sizesByEntry(const SizeTable& table) {
    std::vector<double> bytes(table.size() + 1, 0.0);  // the last: names in no table
    for (size_t entry = 0; entry < table.size(); ++entry) {
        bytes[entry] = table.sizeAt(static_cast<SizeTable::Entry>(entry));
    }
    return bytes;
}

// Marks the figures ready while they hold no entries, so the caller must start from an empty list
// or add every entry already in it.
void startSizes(const ModelTree& model) {
    ModelTree::EntrySizes& sizes = model.sizes;
    sizes = {};
    sizes.iccBytes = sizesByEntry(model.iccSizeTable);
    sizes.densityBytes = sizesByEntry(model.trcSizeTable);
    sizes.ready = true;
}

// Turns a missing entry into the index of the extra last slot, so the result can index the size
// vectors directly: with 3 entries, 0 to 2 are table entries and 3 is a missing name.
int32_t folderNumber(const SizeTable& table, SizeTable::Entry entry) {
    return entry == SizeTable::kNoEntry ? static_cast<int32_t>(table.size()) : entry;
}

// Call once per list entry and in list order, because position i in these vectors stands for
// modelInfoList[i].
void addEntrySizes(const ModelTree& model, NodeId node, SizeTable::Entry icc,
                   SizeTable::Entry density) {
    ModelTree::EntrySizes& sizes = model.sizes;
    sizes.nodes.push_back(node);
    sizes.iccFolder.push_back(folderNumber(model.iccSizeTable, icc));
    sizes.densityFolder.push_back(folderNumber(model.trcSizeTable, density));
    ++sizes.entries;
}

bool installedFolder(const InstalledSets& installed, const std::string& folder,
                     const std::string& name) {
    if (leadsOutside(name)) {
        logEvent("skip", "model folder \"" + name + "\" leads outside the destination");
        return false;
    }
    // One text for every path asked about, kept from call to call: the question is asked
    // twice for each of up to 32,767 sets.
    thread_local std::string path;
    path.assign(folder).append(name);
    return installed.folderExists(path);
}

}  // namespace

CheckState InstalledSets::initialState(const ModelInfoRecord& record) const {
    // The ICC folder is asked about only when the density folder is not found.
    const bool installed = installedFolder(*this, densityDestDir, record.densityFolderName) ||
                           installedFolder(*this, iccDestDir, record.iccFolderName);
    return installed ? CheckState::All : CheckState::None;
}

int64_t recordSize(const ModelTree& model, const ModelInfoRecord& record) {
    return boundedSize(model.iccSizeTable, model.iccSizeTable.entryOf(record.iccFolderName)) +
           boundedSize(model.trcSizeTable, model.trcSizeTable.entryOf(record.densityFolderName));
}

void addModelRecords(ModelTree& model, const std::string& rootNodeText, const char* buffer,
                     int count, const InstalledSets& installed) {
    CheckTree& tree = model.tree;
    const NodeId root = tree.addNode(kNoNode, "root", rootNodeText);
    // No node comes back when an earlier call already made the root; its state and expansion are
    // then left alone.
    if (root != kNoNode) {
        tree.setExpanded(root, true);
        tree.setState(root, CheckState::None);
    }
    // A key once in the tree keeps its node, so the root's and the last model's node are
    // looked up once; records of one model usually follow each other.
    const NodeId rootNode = tree.nodeByKey("root");
    std::string lastModel;
    NodeId lastModelNode = kNoNode;
    if (model.modelInfoList.empty()) startSizes(model);
    // Decided once, before the loop, because inside it the list is briefly one entry ahead of the
    // figures.
    const bool recordSizes = sizesFollowList(model);
    if (count > 0) {
        // At worst each record brings a new model as well as its set, so 100 records reserve room
        // for 200 more nodes. The count test above keeps a negative number from turning into a
        // huge size.
        tree.reserve(tree.nodeCount() + 2 * static_cast<size_t>(count));
        model.modelInfoList.reserve(model.modelInfoList.size() + static_cast<size_t>(count));
    }
    for (int r = 0; r < count; ++r) {
        ModelInfoRecord record = modelInfoRecordAt(buffer, static_cast<size_t>(r));
        const SizeTable::Entry icc = model.iccSizeTable.entryOf(record.iccFolderName);
        const SizeTable::Entry density = model.trcSizeTable.entryOf(record.densityFolderName);
        // Each size is rounded before the sum: two folders of 0.5 give 0 + 0 and the record is
        // skipped, while 1200 and a missing name give 1200 and it is kept.
        if (boundedSize(model.iccSizeTable, icc) + boundedSize(model.trcSizeTable, density) <= 0) {
            continue;  // nothing to install: not shown
        }
        // lastModel starts out empty, so the node test keeps an empty model name in the first
        // record from counting as a repeat.
        NodeId modelNode = lastModelNode != kNoNode && record.modelName == lastModel
                               ? lastModelNode
                               : tree.nodeByKey(record.modelName);
        if (modelNode == kNoNode) {
            modelNode = tree.addNode(rootNode, record.modelName, record.modelName);
            tree.setExpanded(modelNode, true);
        }
        if (modelNode != lastModelNode) {
            lastModel = record.modelName;
            lastModelNode = modelNode;
        }
        NodeId setNode = tree.addNode(modelNode, record.setKey(), record.setName);
        if (setNode == kNoNode) setNode = tree.nodeByKey(record.setKey());  // key there already
        tree.setState(setNode, installed.initialState(record));
        // Goes upwards: the model takes its state from its sets first, then the root from its
        // models.
        tree.updateParentCheckState(setNode);
        tree.updateParentCheckState(modelNode);
        // The record is moved from here, so its key, state and table entries have to be taken
        // beforehand.
        model.modelInfoList.push_back(std::move(record));
        if (recordSizes) addEntrySizes(model, setNode, icc, density);
    }
    // The new entries have no figures, so the next selectedBytes call must rebuild them all.
    if (!recordSizes) model.sizes.ready = false;
}

void resetToDefault(ModelTree& model, const InstalledSets& installed) {
    CheckTree& tree = model.tree;
    // When several entries share a set key, the last one decides the node's state, as it does
    // during the build.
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
    startSizes(model);
    for (const ModelInfoRecord& entry : model.modelInfoList) {
        // An entry without a node is recorded too, which keeps the positions aligned;
        // selectedBytes passes over it.
        addEntrySizes(model, model.tree.nodeByKey(entry.setKey()),
                      model.iccSizeTable.entryOf(entry.iccFolderName),
                      model.trcSizeTable.entryOf(entry.densityFolderName));
    }
}

}  // namespace

double selectedBytes(const ModelTree& model) {
    if (model.modelInfoList.empty()) return 0;
    if (!sizesFollowList(model)) prepareSizes(model);
    const ModelTree::EntrySizes& sizes = model.sizes;
    // Counted in entry order, each folder once, as the sum over the list gives it; names in
    // no table share one number of size 0.
    std::vector<bool> iccSeen(sizes.iccBytes.size());
    std::vector<bool> densitySeen(sizes.densityBytes.size());
    double total = 0;
    for (size_t i = 0; i < sizes.entries; ++i) {
        const NodeId node = sizes.nodes[i];
        // States are read afresh on each call, so a toggle needs no change to the cached figures.
        if (node == kNoNode || model.tree.state(node) != CheckState::All) continue;
        const int32_t icc = sizes.iccFolder[i];
        // Two checked sets sharing an ICC folder of 3000 bytes, with separate density folders of
        // 500 each, give 3000 + 500 + 500 = 4000. These sizes are neither rounded nor bounded,
        // unlike those that decide whether a record is shown.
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
