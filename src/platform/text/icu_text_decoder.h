// SPDX-License-Identifier: MIT
// The text decoder over ICU's converters.
#pragma once

#include <string>
#include <string_view>

#include "core/util/text/text_decoder.h"

namespace chromaset {

class IcuTextDecoder : public TextDecoder {
  public:
    std::string decode(std::string_view bytes, int codePage) const override;
};

// The ICU converter name of a Windows code page ("windows-1252", ...), empty when unknown.
std::string converterNameOfCodePage(int codePage);
// UTF-8 text of `bytes` read in the code page; bytes it does not map become U+FFFD.
std::string decodeCodePage(std::string_view bytes, int codePage);

}  // namespace chromaset
