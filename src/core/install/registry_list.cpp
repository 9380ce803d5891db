// SPDX-License-Identifier: MIT
#include "core/install/registry_list.h"

#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/contained_name.h"
#include "core/util/text/event_log.h"
#include "core/util/text/numeric_value.h"

namespace chromaset {

namespace {

int16_t entryCountOf(RegistryKeyReader& list) {
    const int16_t count = countFromText(list.read(layout::kListCountValue));
    return count > 0 ? count : 0;
}

}  // namespace

int16_t listEntryCount(RegistryHive& currentUser, std::string_view listKey) {
    RegistryKeyReader list(listKey, currentUser);
    return entryCountOf(list);
}

std::string listedFolderName(std::string text) {
    const size_t nul = text.find('\0');
    // "A\0B" becomes "A", while "\0B" stays whole and is then refused by namesNothing.
    if (nul != std::string::npos && nul > 0) text.resize(nul);
    return text;
}

std::vector<std::string> readListEntries(RegistryHive& currentUser, std::string_view listKey) {
    // The count and the entries from one state of the list.
    RegistryKeyReader list(listKey, currentUser);
    const int16_t count = entryCountOf(list);
    std::vector<std::string> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int32_t index = 1; index <= count; ++index) {
        entries.push_back(listedFolderName(list.read(std::to_string(index))));
    }
    return entries;
}

bool namesNothing(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return true;
    if (leadsOutside(name)) return true;
    // Empty levels and "." levels name the folder itself; a name made only of them would
    // make the folder it is joined to the item.
    size_t start = 0;
    // `<=` gives an empty name one pass, with one empty level. "./a" yields "." and then "a",
    // which names something; ".//" yields ".", "" and "", which do not.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view level = name.substr(start, end - start);
        if (!level.empty() && level != ".") return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> readListedFolders(RegistryHive& currentUser, std::string_view listKey,
                                           std::string_view listLabel) {
    std::vector<std::string> names;
    for (ListedFolder& folder : readNumberedListedFolders(currentUser, listKey, listLabel)) {
        names.push_back(std::move(folder.name));
    }
    return names;
}

std::vector<ListedFolder> readNumberedListedFolders(RegistryHive& currentUser,
                                                    std::string_view listKey,
                                                    std::string_view listLabel) {
    std::vector<ListedFolder> names;
    int32_t number = 0;
    for (std::string& entry : readListEntries(currentUser, listKey)) {
        // Counted before the filter so that the number stays the registry value's name: of "A",
        // "..", "B", the last keeps 3.
        ++number;
        if (namesNothing(entry)) {
            // The log gets a copy with each NUL made visible; the entry itself is not altered.
            std::string shown = entry;
            for (char& c : shown) {
                if (c == '\0') c = '?';
            }
            logEvent("skip", std::string(listLabel) + " list entry \"" + shown +
                                 "\" names no folder inside its destination");
            continue;
        }
        names.push_back({number, std::move(entry)});
    }
    return names;
}

}  // namespace chromaset
