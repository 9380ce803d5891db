#include "core/install/registry_list_plan.h"

#include "core/install/registry_list.h"
#include "core/startup/registry_layout.h"
#include "core/util/text/path_text.h"

namespace chromaset {

void RegistryListPlan::restart() {
    struct FolderList {
        std::string key;
        const char* label;
        std::string sourceDir;
        std::string destDir;
    };
    const FolderList lists[] = {
        {layout::listKey(session_.packageId, layout::kIccListName), "ICC", session_.iccSourceDir,
         session_.iccDestDir()},
        {layout::listKey(session_.packageId, layout::kTrcListName), "TRC",
         session_.densitySourceDir, session_.densityDestDir()},
    };
    items_.clear();
    next_ = 0;
    for (const FolderList& list : lists) {
        for (const std::string& name : readListedFolders(session_, list.key, list.label)) {
            CopyItem item;
            item.kind = CopyItem::Kind::newFolder;
            item.source = list.sourceDir + name;
            item.destination = list.destDir + name;
            item.announcement = list.destDir + name;
            item.labelPrefix = ensureTrailingBackslash(name);
            items_.push_back(std::move(item));
        }
    }
    CopyItem ppd;
    ppd.kind = CopyItem::Kind::replacedFiles;
    ppd.source = session_.ppdSourceDir;
    ppd.destination = session_.ppdDestDir();
    ppd.announcement = session_.ppdDestDir();
    ppd.labelPrefix = session_.ppdSourceDir;
    items_.push_back(std::move(ppd));
}

std::optional<CopyItem> RegistryListPlan::next() {
    if (next_ == items_.size()) return std::nullopt;
    return items_[next_++];
}

}  // namespace chromaset
