// SPDX-License-Identifier: MIT
// Writing the generated files, and measuring what was written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace chromaset::sample {

namespace fs = std::filesystem;

// Creates the folder and its parents; throws with the path and the reason on failure.
void makeFolders(const fs::path& folder);
// Writes (replaces) a file with one large write; throws with the path and the reason.
void writeFile(const fs::path& file, std::string_view bytes);
void writeFile(const fs::path& file, const std::vector<unsigned char>& bytes);
// Each line followed by CR LF.
std::string crlfLines(const std::vector<std::string>& lines);

// Total bytes of the plain files directly in a folder: regular files whose names do not
// start with ".", no subfolders (what the installer counts and copies).
std::uint64_t plainFilesSize(const fs::path& folder);

struct TreeCount {
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};
// Everything below a folder, hidden entries included (the folder itself not counted).
TreeCount countTree(const fs::path& root);

}  // namespace chromaset::sample
