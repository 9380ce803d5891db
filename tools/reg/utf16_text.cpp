// SPDX-License-Identifier: MIT
#include "utf16_text.h"

#include <cstdint>

namespace chromaset {
namespace {

// Converts between UTF-8 and UTF-16LE without losing bytes that are not valid UTF-8. utf8Sequence
// decides what counts as valid for both the plain check and the conversion to UTF-16, so the two
// agree. A byte it rejects becomes a lone low surrogate, which the opposite direction turns back
// into that byte.
void appendUnit(std::string& out, uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

// U+20AC, for example, takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// The code point of the valid UTF-8 sequence at text[i] and its length; 0 when the bytes
// there are not one (overlong forms, surrogates and points past U+10FFFF are not).
std::size_t utf8Sequence(std::string_view text, std::size_t i, uint32_t& point) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    if (c < 0x80) {
        point = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        point = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        point = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        point = c & 0x07;
    } else {
        return 0;
    }
    // i + extra is the index of the last byte needed, so a sequence cut off by the end of the text
    // is rejected before it is read.
    if (i + extra >= text.size()) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        point = point << 6 | (next & 0x3F);
    }
    // Indexed by `extra`: the smallest code point that needs that many further bytes. C0 AF
    // decodes to 0x2F, below 0x80, and is refused as overlong.
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (point < kMinimum[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return extra + 1;
}

}  // namespace

bool isUtf8(std::string_view bytes) {
    uint32_t point = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8Sequence(bytes, i, point);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string utf8ToUtf16le(std::string_view utf8) {
    std::string out;
    // Two bytes out per byte in is the upper bound, reached by ASCII and by rejected bytes.
    out.reserve(utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        uint32_t point = 0;
        const std::size_t length = utf8Sequence(utf8, i, point);
        if (length == 0) {
            // Bytes below 0x80 are valid alone, so the unit lies in DC80..DCFF. Only one byte is
            // consumed and decoding resumes at the next: FF 41 gives DCFF 0041.
            appendUnit(out, 0xDC00 + static_cast<unsigned char>(utf8[i]));
            ++i;
            continue;
        }
        // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
        if (point >= 0x10000) {
            appendUnit(out, 0xD800 + ((point - 0x10000) >> 10));
            appendUnit(out, 0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            appendUnit(out, point);
        }
        i += length;
    }
    return out;
}

bool utf16leToUtf8(std::string_view utf16, std::string& utf8, int& line) {
    line = 1;
    utf8.clear();
    if (utf16.size() % 2 != 0) {
        line = 0;
        return false;
    }
    // `i` counts 16-bit units, not bytes. The casts to unsigned char prevent sign extension of
    // bytes from 0x80 up.
    auto unit = [&](std::size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(utf16[2 * i]) |
                                     static_cast<unsigned char>(utf16[2 * i + 1]) << 8);
    };
    const std::size_t count = utf16.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t point = unit(i);
        // Pairs must be tested first; otherwise the low half of a real pair could pass for an
        // escaped byte.
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            point = 0x10000 + ((point - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (point >= 0xDC80 && point <= 0xDCFF) {
            utf8 += static_cast<char>(point - 0xDC00);  // a byte that was not UTF-8
            continue;
        } else if (point >= 0xD800 && point <= 0xDFFF) {
            // What remains is a lone high surrogate or a low one outside the escape range. `utf8`
            // keeps the text converted so far.
            return false;
        }
        if (point == '\n') ++line;
        appendUtf8(utf8, point);
    }
    return true;
}

}  // namespace chromaset
