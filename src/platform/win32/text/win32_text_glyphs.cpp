// SPDX-License-Identifier: MIT
// The columns a text takes on the Windows console, from the system's character types
// (GetStringTypeW): ideographs, kana, Hangul and fullwidth forms take two columns, non-spacing
// marks and control characters none, everything else one.
#include <vector>

#include "console/text_glyphs.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace chromaset {
namespace {

// The length of the UTF-8 sequence at `at`, 1 for a byte that starts none.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80         ? 1
                         : (lead >> 5) == 6  ? 2
                         : (lead >> 4) == 14 ? 3
                         : (lead >> 3) == 30 ? 4
                                             : 1;
    if (at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    return length;
}

std::size_t columnsOf(std::string_view character) {
    if (character.size() == 1) {
        const auto c = static_cast<unsigned char>(character[0]);
        if (c < 0x20 || c == 0x7F) return 0;
        return 1;  // ASCII, or a byte that is not UTF-8
    }
    const std::wstring units = win32::wide(character);
    if (units.empty()) return 1;
    if (units.size() == 2) {
        // Beyond the first plane: the ideographic planes are wide.
        const unsigned code =
            0x10000 + ((static_cast<unsigned>(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
        return code >= 0x20000 && code <= 0x3FFFD ? 2 : 1;
    }
    WORD type1 = 0, type3 = 0;
    GetStringTypeW(CT_CTYPE1, units.data(), 1, &type1);
    GetStringTypeW(CT_CTYPE3, units.data(), 1, &type3);
    if (units[0] == 0x200B || (type1 & C1_CNTRL)) return 0;
    if ((type3 & C3_NONSPACING) && !(type3 & C3_ALPHA)) return 0;
    if (type3 & C3_HALFWIDTH) return 1;
    if (type3 & (C3_FULLWIDTH | C3_IDEOGRAPH | C3_HIRAGANA | C3_KATAKANA)) return 2;
    const wchar_t c = units[0];
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x3130 && c <= 0x318F) ||
        (c >= 0xAC00 && c <= 0xD7A3))
        return 2;
    return 1;
}

}  // namespace

std::vector<TextGlyph> glyphsOf(std::string_view text) {
    std::vector<TextGlyph> glyphs;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        glyphs.push_back({at, length, columnsOf(text.substr(at, length))});
        at += length;
    }
    return glyphs;
}

}  // namespace chromaset
