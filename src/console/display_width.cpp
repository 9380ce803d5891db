// SPDX-License-Identifier: MIT
#include "console/display_width.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

namespace chromaset {
namespace {

// One character (or one stray byte) of a UTF-8 text: where it starts, how long it is, and
// how many columns it takes.
struct Glyph {
    std::size_t offset;
    std::size_t length;
    std::size_t columns;
};

std::size_t columnsOf(UChar32 c) {
    if (c < 0) return 1;  // a byte that is not UTF-8
    const int8_t category = u_charType(c);
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK ||
        category == U_FORMAT_CHAR || c == 0x200B)
        return 0;
    if (category == U_CONTROL_CHAR) return 0;
    const int width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

std::vector<Glyph> glyphsOf(std::string_view text) {
    std::vector<Glyph> glyphs;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        const int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        glyphs.push_back(
            {static_cast<std::size_t>(start), static_cast<std::size_t>(at - start), columnsOf(c)});
    }
    return glyphs;
}

}  // namespace

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (const Glyph& glyph : glyphsOf(text)) width += glyph.columns;
    return width;
}

std::string elideToWidth(std::string_view text, std::size_t columns) {
    const std::vector<Glyph> glyphs = glyphsOf(text);
    std::size_t total = 0;
    for (const Glyph& glyph : glyphs) total += glyph.columns;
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
