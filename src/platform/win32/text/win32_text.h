// SPDX-License-Identifier: MIT
// Text services of Windows: legacy code pages through MultiByteToWideChar, the number
// separators of the user's regional settings through GetNumberFormatEx, and the case rule of
// the file system and the registry.
#pragma once

#include <string>
#include <string_view>

#include "core/tree/number_format.h"
#include "core/util/text/text_decoder.h"

namespace chromaset {

class Win32TextDecoder : public TextDecoder {
  public:
    // MultiByteToWideChar in the code page (one the system does not have reads as 1252),
    // then UTF-8.
    std::string decode(std::string_view bytes, int codePage) const override;
};

class Win32NumberFormat : public NumberFormat {
  public:
    // The user's default locale.
    Win32NumberFormat();
    // A locale by name ("de-DE", "en-US").
    explicit Win32NumberFormat(const std::wstring& localeName);

    std::string groupingSeparator() const override { return grouping_; }
    std::string decimalSeparator() const override { return decimal_; }

  private:
    std::string grouping_ = ",";
    std::string decimal_ = ".";
};

// The case fold NTFS and the registry compare names by: each UTF-16 unit mapped through the
// system's uppercase table (LCMapStringEx, invariant locale, LCMAP_UPPERCASE), which is the
// table CompareStringOrdinal ignores case by. No locale rules: "i" and "I" match in every
// language, and nothing changes length (ß stays ß). Bytes that are not UTF-8 pass through with
// their ASCII letters folded.
std::string win32FoldName(std::string_view name);

}  // namespace chromaset
