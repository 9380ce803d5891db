// SPDX-License-Identifier: MIT
#include "console/display_width.h"

#include "console/text_glyphs.h"

namespace chromaset {

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (const TextGlyph& glyph : glyphsOf(text)) width += glyph.columns;
    return width;
}

std::string elideToWidth(std::string_view text, std::size_t columns) {
    const std::vector<TextGlyph> glyphs = glyphsOf(text);
    std::size_t total = 0;
    for (const TextGlyph& glyph : glyphs) total += glyph.columns;
    if (total <= columns) return std::string(text);
    constexpr std::string_view kDots = "...";
    if (columns <= kDots.size()) return std::string(kDots.substr(0, columns));
    const std::size_t room = columns - kDots.size();
    // The end gets half the room, the start the rest; each side stops before a character
    // that would not fit.
    std::size_t endColumns = 0, first = glyphs.size();
    while (first > 0 && endColumns + glyphs[first - 1].columns <= room / 2) {
        --first;
        endColumns += glyphs[first].columns;
    }
    std::size_t startColumns = 0, last = 0;
    while (last < first && startColumns + glyphs[last].columns <= room - endColumns) {
        startColumns += glyphs[last].columns;
        ++last;
    }
    // Marks that belong to the last character kept at the start go with it.
    while (last < first && glyphs[last].columns == 0) ++last;
    const std::size_t startBytes = last < glyphs.size() ? glyphs[last].offset : text.size();
    const std::size_t endOffset = first < glyphs.size() ? glyphs[first].offset : text.size();
    std::string shown(text.substr(0, startBytes));
    shown += kDots;
    shown += text.substr(endOffset);
    return shown;
}

}  // namespace chromaset
