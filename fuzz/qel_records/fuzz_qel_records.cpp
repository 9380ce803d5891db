// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as a .qel file and checks what holds for every input: no more
// records than the bound asked for, no field longer than what is kept, every record carries
// the model name of the file, and a smaller record bound gives the first records of a larger
// one.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qel_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t bound = data[0] % 8;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    using chromaset::qelinfo::recordsOfQelText;
    const auto all = recordsOfQelText(text);
    const auto some = recordsOfQelText(text, bound);
    if (all.size() > chromaset::qelinfo::kMaxRecords || some.size() > bound) std::abort();
    for (size_t r = 0; r < all.size(); ++r) {
        for (const auto& field : all[r]) {
            if (field.size() > chromaset::qelinfo::kKeptFieldBytes) std::abort();
        }
        if (all[r][0] != all[0][0]) std::abort();
        if (r < some.size() && some[r] != all[r]) std::abort();
    }
    if (some.size() != std::min(bound, all.size())) std::abort();
    return 0;
}
