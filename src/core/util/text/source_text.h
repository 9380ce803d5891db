// Decoding the installation source's text files into UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace chromaset {

// The legacy code page of a language name (case-insensitive: "Japanese" 932, "German" 1252,
// ...); CHROMASET_CODEPAGE overrides it.
int codePageForLanguage(std::string_view language);
// UTF-8 text of `bytes`: as they are when they carry a UTF-8 BOM (dropped) or are valid
// UTF-8; otherwise converted from the language's code page.
std::string decodeSourceText(std::string_view bytes, std::string_view language);
// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> readFileBytes(const std::string& path);

}  // namespace chromaset
