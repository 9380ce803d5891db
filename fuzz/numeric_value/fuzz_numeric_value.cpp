// SPDX-License-Identifier: MIT
// Feeds arbitrary text to the numeric-value reader and checks the rules that hold for every
// text: no NaN, the ignored characters really are ignored, counts stay in 16 bits.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/util/text/numeric_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = chromaset::numericValue(text);
    if (std::isnan(value)) std::abort();

    // Blanks, tabs and line feeds anywhere make no difference.
    constexpr char kIgnored[] = {' ', '\t', '\n'};
    std::string spread;
    for (size_t i = 0; i < text.size(); ++i) {
        spread.push_back(kIgnored[i % 3]);
        spread.push_back(text[i]);
    }
    if (chromaset::numericValue(spread) != value) std::abort();

    const int16_t count = chromaset::countFromText(text);
    const double rounded = chromaset::roundHalfEven(value);
    if (rounded >= -32768 && rounded <= 32767 && count != static_cast<int16_t>(rounded)) {
        std::abort();
    }
    return 0;
}
