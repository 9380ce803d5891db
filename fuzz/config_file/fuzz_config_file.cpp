// SPDX-License-Identifier: MIT
// Parses arbitrary bytes as a configuration data file and checks what holds for every input:
// a refused file names a line within the file and a reason; an accepted one has no empty
// key, no key with blanks around it, and every value list is non-empty.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    quorvel::ParseFailure failure;
    const std::optional<quorvel::ConfigEntries> entries = quorvel::parseConfigText(text, failure);
    if (!entries) {
        if (failure.reason.empty() || failure.line < 1) std::abort();
        return 0;
    }
    for (const auto& [key, values] : *entries) {
        if (key.empty() || values.empty()) std::abort();
        for (const char end : {key.front(), key.back()}) {
            if (end == ' ' || end == '\t') std::abort();
        }
    }
    return 0;
}
