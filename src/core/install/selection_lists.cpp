// SPDX-License-Identifier: MIT
#include "core/install/selection_lists.h"

#include <string>

#include "core/install/list_inspection.h"
#include "core/install/selection_plan.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/numeric_value.h"

namespace chromaset {
namespace {

// Deletes entries 1..NUM of a list; an "ALL" among them comes back as entry "1". Returns the
// entries left: 1 when "ALL" was there, else 0.
int32_t clearList(RegistryHive& hive, const std::string& key) {
    const int16_t count =
        countFromText(trimBlanks(readRegValue(key, hive, layout::kListCountValue)));
    int32_t entries = 0;
    for (int32_t index = 1; index <= count; ++index) {
        const std::string name = std::to_string(index);
        const bool all = isAllEntry(trimBlanks(readRegValue(key, hive, name)));
        deleteRegValue(key, hive, name);
        if (all) {
            entries = 1;
            writeRegValue(key, hive, "1", layout::kAllEntry);
        }
    }
    return entries;
}

}  // namespace

void iccSetRegOnSelect(RegistryHive& currentUser, const Package& package, const ModelTree& model) {
    RegistryHive& hive = currentUser;
    const std::string iccKey = layout::listKey(package.id, layout::kIccListName);
    const std::string trcKey = layout::listKey(package.id, layout::kTrcListName);
    // The counters go past 32,767 only with "ALL" and 32,767 selected sets; they are kept
    // whole rather than wrapped.
    int32_t iccEntries = clearList(hive, iccKey);
    int32_t trcEntries = clearList(hive, trcKey);
    if (model.modelInfoList.empty()) return;
    for (const ModelInfoRecord& record : model.modelInfoList) {
        if (!recordSelected(model, record)) continue;
        writeRegValue(iccKey, hive, std::to_string(++iccEntries), record.iccFolderName);
        writeRegValue(trcKey, hive, std::to_string(++trcEntries), record.densityFolderName);
    }
    writeRegValue(iccKey, hive, layout::kListCountValue, std::to_string(iccEntries));
    writeRegValue(trcKey, hive, layout::kListCountValue, std::to_string(trcEntries));
}

}  // namespace chromaset
