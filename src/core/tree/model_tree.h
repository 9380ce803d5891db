// SPDX-License-Identifier: MIT
// The model tree's data: the tri-state tree of ModelTreeView, the records of the shown sets in
// tree order (modelInfoList; modelInfoCount is its size) and the two size tables.
//
// The tree has one root (key "root"), one node per model (key: the model name) and one node
// per shown set (key: the set key, the model name followed by the set name). A set starts
// "All" when its ICC or density folder is already in the destination, "None" otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/tree/check_tree.h"
#include "core/tree/model_info.h"
#include "core/tree/size_table.h"

namespace chromaset {

struct ModelTree {
    explicit ModelTree(const NameFold& fold) : iccSizeTable(fold), trcSizeTable(fold), fold(fold) {}

    CheckTree tree;
    std::vector<ModelInfoRecord> modelInfoList;  // one entry per set node added, in order
    SizeTable iccSizeTable;
    SizeTable trcSizeTable;
    NameFold fold;

    int modelInfoCount() const { return static_cast<int>(modelInfoList.size()); }

    // What the size label needs of each entry: its set node and, for each kind, the number
    // of its folder (its table entry; the table's size for a name in no table) and each
    // number's size (0 for no table entry). Recorded as the entries are added, or worked
    // out on the first call after the list or a table changed (entries only ever come on
    // top, so a size that has not changed means nothing has).
    struct EntrySizes {
        std::vector<NodeId> nodes;
        std::vector<int32_t> iccFolder;
        std::vector<int32_t> densityFolder;
        std::vector<double> iccBytes;      // by folder number
        std::vector<double> densityBytes;  // by folder number
        size_t entries = 0;
        bool ready = false;
    };
    mutable EntrySizes sizes;
};

// Where the initial rule looks: the destination's ICC and density folders (each ending in
// a separator), and how it asks whether a folder is there.
struct InstalledSets {
    std::string iccDestDir;
    std::string densityDestDir;
    // True when the folder exists. Called with the destination folder followed by a record's
    // folder name; a name that would lead out of the destination counts as not there.
    std::function<bool(const std::string&)> folderExists;

    // "All" when the record's ICC folder or its density folder is in the destination.
    CheckState initialState(const ModelInfoRecord& record) const;
};

// The size a record's folders have in the tables: each size text's numeric value rounded
// half to even and bounded to 32 bits; a name missing from its table counts 0.
int64_t recordSize(const ModelTree& model, const ModelInfoRecord& record);

// Adds the root and then, in record order, each record of `buffer` (count records of 1,536
// bytes) that has a size: its model node when the model is new (expanded), its set node,
// its entry in modelInfoList and its initial state, followed up to the root. A record whose
// set key is already in the tree adds no node; it sets that node's state and still takes
// its own entry.
void addModelRecords(ModelTree& model, const std::string& rootNodeText, const char* buffer,
                     int count, const InstalledSets& installed);

// Reset: every entry's set node gets its initial state again from the destination as it is
// now, followed up through its model node. The tree's shape and expansion stay.
void resetToDefault(ModelTree& model, const InstalledSets& installed);

// The bytes the selected sets' folders hold (shared folders once): selectionTotal's answer,
// from the entry sizes worked out on the first call, so a call costs one pass over the
// entries without a look-up.
double selectedBytes(const ModelTree& model);

}  // namespace chromaset
