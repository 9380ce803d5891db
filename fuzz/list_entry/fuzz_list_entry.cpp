// SPDX-License-Identifier: MIT
// Feeds a registry list entry to the rules that decide what it names: listedFolderName cuts
// it at a NUL, namesNothing refuses it, leadsOutside refuses what would leave the folder.
// What holds for every text: a name that is not refused, joined to a folder and read level by
// level with either separator, never climbs out of that folder and never names the folder
// itself; whatever leadsOutside refuses, namesNothing refuses too; the cut name is a prefix
// of the entry.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/install/registry_list.h"
#include "core/util/text/contained_name.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

// The depth below the folder that `name` ends at, read as a relative path with both
// separators; -1 as soon as a level climbs above the folder. A leading separator or a drive
// letter makes the name absolute: -1 too.
int depthBelowFolder(std::string_view name) {
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return -1;
    if (name.size() >= 2 && name[1] == ':') return -1;
    int depth = 0;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view level = name.substr(start, end - start);
        if (level == "..") {
            if (--depth < 0) return -1;
        } else if (!level.empty() && level != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return depth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string entry(reinterpret_cast<const char*>(data), size);
    const std::string name = chromaset::listedFolderName(entry);
    check(entry.compare(0, name.size(), name) == 0);
    check(name.find('\0') == std::string::npos || name.front() == '\0');

    const bool refused = chromaset::namesNothing(name);
    if (chromaset::leadsOutside(name)) check(refused);
    if (!refused) {
        check(name.find('\0') == std::string::npos);
        check(depthBelowFolder(name) >= 1);
    }
    return 0;
}
