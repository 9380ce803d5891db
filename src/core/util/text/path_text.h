// SPDX-License-Identifier: MIT
// Pure text helpers for paths. A folder text ends in a separator; only the separator splits
// levels. The separator is a parameter so that the same rules serve backslash paths too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace chromaset {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Mode values of quoteOrUnquote.
inline constexpr int16_t kAddQuotes = -1;
inline constexpr int16_t kRemoveQuotes = 0;

std::string ensureTrailingSeparator(std::string_view path, char separator = kPathSeparator);
std::string quoteOrUnquote(std::string_view text, int16_t mode);
std::string fileNameOfPath(std::string_view path, char separator = kPathSeparator);
std::string parentFolderOf(std::string_view path, char separator = kPathSeparator);

// True for a path that names its place from the root: on Windows one that starts with a
// drive letter, a colon and a backslash ("C:\"), elsewhere one that starts with "/".
bool isAbsolutePath(std::string_view path);

}  // namespace chromaset
