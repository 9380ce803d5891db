// SPDX-License-Identifier: MIT
// UTF-8 bytes to and from UTF-16LE, as the "Windows Registry Editor Version 5.00" form needs
// them. Neither direction loses a byte: a byte that is not part of valid UTF-8 travels as the
// unpaired low surrogate U+DC00 + byte (U+DC80..U+DCFF), and such a surrogate comes back as
// that byte. A peer keeps these units as they are, so its export brings the bytes back.
#pragma once

#include <string>
#include <string_view>

namespace chromaset {

// True when `bytes` are valid UTF-8 (no overlong forms, surrogates or points past U+10FFFF).
bool isUtf8(std::string_view bytes);

std::string utf8ToUtf16le(std::string_view utf8);

// False at an odd byte count or at an unpaired surrogate outside U+DC80..U+DCFF; `line` is
// then the line (counted by line feeds, from 1) where it happened, 0 for an odd count.
bool utf16leToUtf8(std::string_view utf16, std::string& utf8, int& line);

}  // namespace chromaset
