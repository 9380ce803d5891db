// SPDX-License-Identifier: MIT
// The conversion walks the text with ICU's UTF-8 and UTF-16 macros. They are header-only, so
// the tool neither links nor loads ICU's library for them, and the Windows build, which has no
// ICU library, compiles the same code from ICU's headers alone.
#include "utf16_text.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace chromaset {
namespace {

// A byte that is not part of valid UTF-8 travels as this plus the byte (0x80..0xFF, as every
// byte below 0x80 is valid on its own).
constexpr UChar32 kByteEscape = 0xDC00;

// The bytes as U8_NEXT reads them.
const uint8_t* unsignedBytes(std::string_view text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

void appendUnit(std::string& out, uint16_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

// The UTF-16 code units of little-endian bytes, read in place for U16_NEXT.
struct LittleEndianUnits {
    std::string_view bytes;
    uint16_t operator[](std::size_t i) const {
        return static_cast<uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
};

}  // namespace

bool isUtf8(std::string_view bytes) {
    const uint8_t* text = unsignedBytes(bytes);
    const std::size_t length = bytes.size();
    for (std::size_t i = 0; i < length;) {
        UChar32 point;
        U8_NEXT(text, i, length, point);
        if (point < 0) return false;
    }
    return true;
}

std::string utf8ToUtf16le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    const uint8_t* text = unsignedBytes(utf8);
    const std::size_t length = utf8.size();
    for (std::size_t i = 0; i < length;) {
        const std::size_t start = i;
        UChar32 point;
        U8_NEXT(text, i, length, point);
        if (point < 0) {
            // U8_NEXT steps over the longest start of a sequence that cannot be completed (a
            // lead byte and the trail bytes it accepts). None of those trail bytes could start
            // a sequence, so each byte of it is escaped on its own.
            for (std::size_t k = start; k < i; ++k)
                appendUnit(out, static_cast<uint16_t>(kByteEscape + text[k]));
            continue;
        }
        uint16_t units[U16_MAX_LENGTH];
        int32_t count = 0;
        U16_APPEND_UNSAFE(units, count, point);
        for (int32_t k = 0; k < count; ++k) appendUnit(out, units[k]);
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
    utf8.reserve(utf16.size() / 2);
    const LittleEndianUnits units{utf16};
    const std::size_t count = utf16.size() / 2;
    for (std::size_t i = 0; i < count;) {
        UChar32 point;
        U16_NEXT(units, i, count, point);  // a surrogate without its partner comes alone
        if (U_IS_SURROGATE(point)) {
            if (point < kByteEscape + 0x80 || point > kByteEscape + 0xFF) return false;
            utf8 += static_cast<char>(point - kByteEscape);  // a byte that was not UTF-8
            continue;
        }
        if (point == '\n') ++line;
        uint8_t bytes[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, point);
        utf8.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    }
    return true;
}

}  // namespace chromaset
