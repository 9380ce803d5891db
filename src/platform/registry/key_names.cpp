// SPDX-License-Identifier: MIT
#include "platform/registry/key_names.h"

#include "core/util/registry/registry.h"

namespace chromaset {

// Counts characters and cuts key paths into levels without copying text: the levels are views into
// the caller's path, which must outlive them.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

int32_t splitKeyPath(std::string_view path, std::vector<std::string_view>& levels) {
    levels.clear();
    if (!path.empty() && path.front() == '\\') return kRegBadPathname;
    std::size_t start = 0;
    // With <=, the empty piece after a trailing backslash or of an empty path runs through once
    // and is dropped: "a\b\" gives a and b, "" gives no levels and kRegSuccess.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view level = path.substr(start, end - start);
        if (!level.empty()) {
            if (characterCount(level) > kMaxKeyNameChars) return kRegInvalidParameter;
            levels.push_back(level);
            if (levels.size() > kMaxKeyDepth) return kRegInvalidParameter;
        }
        start = end + 1;
    }
    return kRegSuccess;
}

}  // namespace chromaset
