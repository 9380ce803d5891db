// SPDX-License-Identifier: MIT
// Character widths on a POSIX terminal, from ICU: East Asian wide and fullwidth characters
// take two columns, combining marks, format and control characters none.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

#include "console/text_glyphs.h"

namespace chromaset {
namespace {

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

}  // namespace

std::vector<TextGlyph> glyphsOf(std::string_view text) {
    std::vector<TextGlyph> glyphs;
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

}  // namespace chromaset
