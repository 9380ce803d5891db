// SPDX-License-Identifier: MIT
// A UTF-8 text as the terminal shows it: its characters, each with where it starts, how many
// bytes it takes and how many columns. What a character's width is comes from the platform
// (ICU's East Asian width on POSIX, the system's character types on Windows); measuring and
// eliding by those widths is one piece of code for both.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace chromaset {

struct TextGlyph {
    std::size_t offset;
    std::size_t length;
    std::size_t columns;
};

// One entry per character, or per byte that is not part of a UTF-8 sequence (one column).
std::vector<TextGlyph> glyphsOf(std::string_view text);

}  // namespace chromaset
