// SPDX-License-Identifier: MIT
// ASCII upper-casing: 'a' to 'z' become 'A' to 'Z' and every other byte stays as it is,
// whatever the locale (a Turkish locale's std::toupper turns 'i' into a byte that is not
// 'I'). This is the rule wherever a text is compared upper-cased with a fixed word, such as
// a list's "ALL" or the language "JAPANESE". Names of files, folders and registry keys are
// compared by the file system's or the registry's case fold instead.
// Header-only, so that the outside components can use it without linking the core.
#pragma once

#include <string>
#include <string_view>

namespace chromaset {

constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string asciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = asciiUpper(c);
    return upper;
}

// The same rule the other way round, for keywords that are spelt in lower case
// (the registry tool's switches and answers).
inline std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace chromaset
