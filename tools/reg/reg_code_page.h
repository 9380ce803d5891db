// SPDX-License-Identifier: MIT
// The code page of REGEDIT4 files: the one the program uses for legacy text (1252 unless
// CHROMASET_CODEPAGE names another; 65001 is UTF-8, the stored bytes as they are).
#pragma once

#include <string>
#include <string_view>

namespace chromaset {

int regedit4CodePage();

// `utf8` in the code page; false when it is not valid UTF-8 or holds a character the code
// page does not (no best-fit substitutes: the bytes must read back as the same text).
bool encodeInCodePage(std::string_view utf8, int codePage, std::string& bytes);

// The text of each line of `bytes` read in the code page into UTF-8. False when a byte does
// not map; `badLine` (from 1) is then the line.
bool decodeCodePageLines(std::string_view bytes, int codePage, std::string& text, int& badLine);

}  // namespace chromaset
