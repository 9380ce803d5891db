// SPDX-License-Identifier: MIT
// The text decoder over ICU's converters.
#pragma once

#include <string>
#include <string_view>

#include "core/util/text/text_decoder.h"
#include "platform/text/icu_runtime.h"  // converterNameOfCodePage

namespace chromaset {

class IcuTextDecoder : public TextDecoder {
  public:
    std::string decode(std::string_view bytes, int codePage) const override;
};

// UTF-8 text of `bytes` read in the code page; bytes it does not map become U+FFFD.
std::string decodeCodePage(std::string_view bytes, int codePage);

}  // namespace chromaset
