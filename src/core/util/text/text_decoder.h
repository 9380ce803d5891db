// SPDX-License-Identifier: MIT
// Turning bytes in a legacy code page into UTF-8: the platform's part of reading the
// installation source's text files (ICU on POSIX).
#pragma once

#include <string>
#include <string_view>

namespace chromaset {

// The number Windows gives UTF-8 as a code page.
inline constexpr int kUtf8CodePage = 65001;

class TextDecoder {
  public:
    virtual ~TextDecoder() = default;
    // UTF-8 text of `bytes` read in the Windows code page `codePage` (kUtf8CodePage: UTF-8
    // with invalid bytes); bytes it does not map become U+FFFD. An unknown code page reads as
    // 1252.
    virtual std::string decode(std::string_view bytes, int codePage) const = 0;
};

}  // namespace chromaset
