// SPDX-License-Identifier: MIT
// Feeds a key path to the hive store's name rules. What holds for every text: the levels of
// a path that splits are its non-empty backslash-separated parts, in order, none longer than
// a key name may be; folding a name twice changes nothing more, and ASCII letter case makes
// no difference to it; a name has no more characters than bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/registry/registry.h"
#include "platform/registry/key_names.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

std::string asciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> levels;
    const int32_t status = chromaset::splitKeyPath(path, levels);
    if (!path.empty() && path.front() == '\\') check(status == chromaset::kRegBadPathname);
    if (status == chromaset::kRegSuccess) {
        std::string rejoined;
        for (std::string_view level : levels) {
            check(!level.empty() && level.find('\\') == std::string_view::npos);
            check(chromaset::characterCount(level) <= chromaset::kMaxKeyNameChars);
            if (!rejoined.empty()) rejoined += '\\';
            rejoined += level;
        }
        std::string expected;
        for (char c : path) {
            if (c != '\\' || (!expected.empty() && expected.back() != '\\')) expected += c;
        }
        if (!expected.empty() && expected.back() == '\\') expected.pop_back();
        check(rejoined == expected);
    } else {
        check(status == chromaset::kRegBadPathname || status == chromaset::kRegInvalidParameter);
    }

    check(chromaset::characterCount(path) <= path.size());
    const std::string folded = chromaset::foldName(path);
    check(chromaset::foldName(folded) == folded);
    check(chromaset::foldName(asciiUpper(path)) == folded);
    return 0;
}
