// SPDX-License-Identifier: MIT
#include "core/install/registry_list_plan.h"

#include "core/install/copy_messages.h"
#include "core/install/registry_list.h"
#include "core/startup/registry_layout.h"
#include "core/util/files/disk_util.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/path_text.h"

namespace chromaset {

void RegistryListPlan::restart() {
    next_ = 0;
    if (!read_) readLists();
}

void RegistryListPlan::readLists() {
    read_ = true;
    struct FolderList {
        std::string key;
        const char* label;
        std::string sourceDir;
        std::string destDir;
    };
    const FolderList lists[] = {
        {layout::listKey(run_.package.id, layout::kIccListName), "ICC", run_.source.iccDir,
         run_.destination.iccDir()},
        {layout::listKey(run_.package.id, layout::kTrcListName), "TRC", run_.source.densityDir,
         run_.destination.densityDir()},
    };
    const FileSystem& files = run_.services.fileSystem;
    for (const FolderList& list : lists) {
        for (const ListedFolder& entry :
             readNumberedListedFolders(run_.services.registry.currentUser, list.key, list.label)) {
            const std::string& name = entry.name;
            if (folderExists(files, list.sourceDir + name) == 0) {
                // Nothing to install; a folder there already is no concern of this run.
                const std::string number = std::to_string(entry.entry);
                if (folderExists(files, list.destDir + name) == 0) {
                    warn(run_.services.ui,
                         std::string(list.label) + " list entry " + number + " \"" + name + "\"" +
                             (name == kRegReadFailed ? " (a missing entry reads so)" : "") +
                             " names no folder of the installation source (" + list.sourceDir +
                             name + "); nothing is installed for it");
                }
                continue;
            }
            CopyItem item;
            item.kind = CopyItem::Kind::newFolder;
            item.source = list.sourceDir + name;
            item.destination = list.destDir + name;
            item.announcement = list.destDir + name;
            item.labelPrefix = ensureTrailingSeparator(name);
            items_.push_back(std::move(item));
        }
    }
    CopyItem ppd;
    ppd.kind = CopyItem::Kind::replacedFiles;
    ppd.source = run_.source.ppdDir;
    ppd.destination = run_.destination.ppdDir();
    ppd.announcement = run_.destination.ppdDir();
    ppd.labelPrefix = run_.source.ppdDir;
    items_.push_back(std::move(ppd));
}

std::optional<CopyItem> RegistryListPlan::next() {
    if (next_ == items_.size()) return std::nullopt;
    return items_[next_++];
}

}  // namespace chromaset
