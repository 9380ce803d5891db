// SPDX-License-Identifier: MIT
// A simple letter-case fold for the tests of the size tables (the program uses the file
// system's fold).
#pragma once

#include <string>
#include <string_view>

namespace chromaset::test {

inline std::string asciiFold(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace chromaset::test
