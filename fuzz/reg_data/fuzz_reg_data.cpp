// SPDX-License-Identifier: MIT
// Feeds /d data to chromaset-reg's data rules, in a type picked by the first byte, and the
// same text as a key. What holds for every input: the data is refused with a message or
// taken; what is taken shows back (as query shows it) to a text that gives the same bytes
// again; a key text that names a root names the same root and path when written out in full.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reg_data.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

constexpr uint32_t kTypes[] = {0, 1, 2, 3, 4, 7, 11, 0x80};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint32_t type = kTypes[data[0] % std::size(kTypes)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string bytes;
    std::string error;
    if (!chromaset::dataFromText(type, std::string(text), std::nullopt, bytes, error)) {
        check(!error.empty());
    } else {
        check(error.empty());
        const std::string shown = chromaset::displayData(type, bytes);
        if (type == 1 || type == 2) {
            check(bytes.size() == text.size() + 1 && bytes.back() == '\0');
            check(shown == text.substr(0, text.find('\0')));
        } else if (type != 7 && type != 0) {  // REG_NONE takes text but shows hex digits
            if (type == 4) check(bytes.size() == 4);
            if (type == 11) check(bytes.size() == 8);
            std::string again;
            check(chromaset::dataFromText(type, shown, std::nullopt, again, error));
            check(again == bytes);
        }
    }

    chromaset::RegRoot root;
    std::string path;
    if (chromaset::parseRootedKey(text, root, path)) {
        chromaset::RegRoot rootAgain;
        std::string pathAgain;
        const std::string full = std::string(chromaset::longRootName(root)) + "\\" + path;
        check(chromaset::parseRootedKey(full, rootAgain, pathAgain));
        check(rootAgain == root && pathAgain == path);
    }
    return 0;
}
