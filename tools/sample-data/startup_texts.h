// SPDX-License-Identifier: MIT
// The 24 lines of the start-up text file of each language, by position: title, instruction,
// buttons, folder-picker texts, messages, size prefix, root node, paragraphs and the cancel
// question with its Yes and No.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace chromaset::sample {

struct Language {
    std::string name;  // as in the file name and the PPD folder: "English", "German", ...
    int codePage;      // the code page its text files are written in
    std::array<std::string, 24> startupLines;  // UTF-8
};

const std::vector<Language>& languages();

}  // namespace chromaset::sample
