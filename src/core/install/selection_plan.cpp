// SPDX-License-Identifier: MIT
#include "core/install/selection_plan.h"

#include "core/install/copy_messages.h"
#include "core/install/registry_list.h"
#include "core/util/files/disk_util.h"
#include "core/util/text/event_log.h"
#include "core/util/text/path_text.h"

namespace chromaset {
namespace {

// A record's name that could name something outside the folder it is joined to names
// nothing: it is passed over and logged.
bool usableName(const std::string& name, const char* what, const ModelInfoRecord& record) {
    // An empty name is passed over without a log line: the record simply has no such item.
    if (name.empty()) return false;
    if (namesNothing(name)) {
        logEvent("skip", std::string(what) + " \"" + name + "\" of set \"" + record.setKey() +
                             "\" names nothing inside its folder");
        return false;
    }
    return true;
}

}  // namespace

// Any state but All counts as not selected, and so does a record whose key has no node in the
// tree.
bool recordSelected(const ModelTree& model, const ModelInfoRecord& record) {
    const NodeId node = model.tree.nodeByKey(record.setKey());
    return node != kNoNode && model.tree.state(node) == CheckState::All;
}

// warned_ is kept, so a second walk does not repeat a warning for the same source folder.
void SelectionPlan::restart() {
    walk_ = {};
    endLookAhead();
}

std::optional<CopyItem> SelectionPlan::advance(Walk& walk) {
    while (walk.items.empty()) {
        if (walk.nextRecord >= model_.modelInfoList.size()) return std::nullopt;
        const size_t index = walk.nextRecord++;
        if (recordSelected(model_, model_.modelInfoList[index])) {
            const std::vector<CopyItem>& items = itemsOf(index);
            walk.items.assign(items.begin(), items.end());
        }
    }
    CopyItem item = std::move(walk.items.front());
    walk.items.pop_front();
    return item;
}

std::optional<CopyItem> SelectionPlan::next() {
    std::optional<CopyItem> item = advance(walk_);
    // This item was looked at before, or the look ahead starts after it.
    if (lookedAt_ > 0) {
        --lookedAt_;
    } else {
        // With nothing looked at ahead, look_ must follow walk_, or the next look ahead would
        // return this item again.
        look_ = walk_;
    }
    return item;
}

std::optional<CopyItem> SelectionPlan::lookAhead() {
    // Only look_ moves here. If two items are looked at, lookedAt_ is 2, and the next two calls of
    // next() bring it back to 0 while look_ stays put.
    std::optional<CopyItem> item = advance(look_);
    if (item) ++lookedAt_;
    return item;
}

void SelectionPlan::endLookAhead() {
    // Copies the position and the queued items; the count has to go to 0 with it, since it
    // measures the distance between the two walks.
    look_ = walk_;
    lookedAt_ = 0;
}

const std::vector<CopyItem>& SelectionPlan::itemsOf(size_t recordIndex) {
    if (itemsOfRecord_.size() != model_.modelInfoList.size()) {
        itemsOfRecord_.assign(model_.modelInfoList.size(), std::nullopt);
    }
    std::optional<std::vector<CopyItem>>& items = itemsOfRecord_[recordIndex];
    if (!items) {
        items.emplace();
        addItemsOf(model_.modelInfoList[recordIndex], *items);
    }
    return *items;
}

void SelectionPlan::addItemsOf(const ModelInfoRecord& record, std::vector<CopyItem>& items) {
    FileSystem& files = run_.services.fileSystem;
    struct Folder {
        const std::string& name;
        const char* what;
        const std::string& sourceDir;
        std::string destDir;
    };
    const Folder folders[] = {
        {record.iccFolderName, "ICC folder", run_.source.iccDir, run_.destination.iccDir()},
        {record.densityFolderName, "density folder", run_.source.densityDir,
         run_.destination.densityDir()},
    };
    for (const Folder& folder : folders) {
        if (!usableName(folder.name, folder.what, record)) continue;
        // A folder missing at the source is passed over whole: no destination folder either.
        // One warning names it, when its destination folder does not exist either.
        if (folderExists(files, folder.sourceDir + folder.name) == 0) {
            const std::string source = folder.sourceDir + folder.name;
            if (folderExists(files, folder.destDir + folder.name) == 0 &&
                warned_.insert(source).second) {
                warn(run_.services.ui, std::string(folder.what) + " \"" + folder.name +
                                           "\" of set \"" + record.setKey() +
                                           "\" is not in the installation source (" + source +
                                           "); nothing is installed for it");
            }
            continue;
        }
        CopyItem item;
        item.kind = CopyItem::Kind::newFolder;
        item.source = folder.sourceDir + folder.name;
        item.destination = folder.destDir + folder.name;
        item.announcement = folder.destDir + folder.name;
        item.labelPrefix = ensureTrailingSeparator(folder.name);
        item.advanceWhenInstalled = true;
        items.push_back(std::move(item));
    }
    const std::string& ppd = record.ppdFileName;
    if (run_.source.ppdDir.empty() || !usableName(ppd, "PPD file", record)) return;
    const std::string source = ensureTrailingSeparator(run_.source.ppdDir) + ppd;
    // Many sets share a PPD file: it is looked for once.
    auto [known, fresh] = ppdFound_.try_emplace(source);
    if (fresh) known->second = fileExists(files, source) == 1;
    if (!known->second) return;
    CopyItem item;
    item.kind = CopyItem::Kind::singleFile;
    item.source = source;
    item.destination = run_.destination.ppdDir();
    item.announcement = run_.destination.ppdDir() + ppd;
    items.push_back(std::move(item));
}

}  // namespace chromaset
