// SPDX-License-Identifier: MIT
#include "core/install/list_inspection.h"

#include <string>

#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/ascii_case.h"
#include "core/util/text/numeric_value.h"

namespace chromaset {

// Decides, from the registry, whether the user or the package's lists pick the models to copy.
// Each list is scanned for an "ALL" entry, and the two answers are folded into one ListState.
// Nothing is cached, so each call reflects the registry at that moment.
bool isAllEntry(std::string_view entry) {
    return asciiUpper(entry) == layout::kAllEntry;
}

bool listHoldsAll(RegistryHive& currentUser, std::string_view listKey) {
    RegistryHive& hive = currentUser;
    // A count of 0 or less skips the loop, so such a list holds no "ALL".
    const int16_t count = countFromText(readRegValue(listKey, hive, layout::kListCountValue));
    bool found = false;
    // Every entry is read; there is no early stop.
    for (int32_t index = 1; index <= count; ++index) {
        if (isAllEntry(readRegValue(listKey, hive, std::to_string(index)))) found = true;
    }
    return found;
}

ListState ifIccTrcListHavingAll(RegistryHive& currentUser, const Package& package) {
    const bool icc = listHoldsAll(currentUser, layout::listKey(package.id, layout::kIccListName));
    const bool trc = listHoldsAll(currentUser, layout::listKey(package.id, layout::kTrcListName));
    if (icc && trc) return ListState::AllInBoth;
    // Both true has already returned, so this means exactly one.
    if (icc || trc) return ListState::AllInOne;
    return ListState::Named;
}

}  // namespace chromaset
