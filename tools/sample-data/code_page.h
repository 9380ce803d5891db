// SPDX-License-Identifier: MIT
// UTF-8 text into a legacy Windows code page, through ICU.
#pragma once

#include <string>
#include <string_view>

namespace chromaset::sample {

// The bytes of `utf8` in code page 1252 or 932; throws when a character has no mapping
// there, so that no text is written with substitutes.
std::string encodeCodePage(std::string_view utf8, int codePage);

}  // namespace chromaset::sample
