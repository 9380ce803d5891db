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
// True when `bytes` are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool isValidUtf8(std::string_view bytes);
// The ICU converter name of a Windows code page ("windows-1252", ...), empty when unknown.
std::string converterNameOfCodePage(int codePage);
// UTF-8 text of `bytes` read in the code page; bytes it does not map become U+FFFD.
std::string decodeCodePage(std::string_view bytes, int codePage);
// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> readFileBytes(const std::string& path);

}  // namespace chromaset
