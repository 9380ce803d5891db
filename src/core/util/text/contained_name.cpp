// SPDX-License-Identifier: MIT
#include "core/util/text/contained_name.h"

namespace chromaset {

bool leadsOutside(std::string_view name) {
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return true;
    if (name.size() >= 2 && name[1] == ':') return true;  // a drive letter
    // One pass over the name, level by level.
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\') continue;
        if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return true;
        start = i + 1;
    }
    return false;
}

}  // namespace chromaset
