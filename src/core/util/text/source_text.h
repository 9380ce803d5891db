// SPDX-License-Identifier: MIT
// Decoding the installation source's text files into UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "core/util/text/text_decoder.h"

namespace chromaset {

// The legacy code page of a language name (case-insensitive: "Japanese" 932, "German" 1252,
// ...); CHROMASET_CODEPAGE overrides it.
int codePageForLanguage(std::string_view language);
// UTF-8 text of `bytes`: as they are when they carry a UTF-8 BOM (dropped) or are valid
// UTF-8; otherwise converted by `decoder` from the language's code page.
std::string decodeSourceText(std::string_view bytes, std::string_view language,
                             const TextDecoder& decoder);
// True when `bytes` are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool isValidUtf8(std::string_view bytes);

}  // namespace chromaset
