// SPDX-License-Identifier: MIT
// Name rules of the hive store: case folding of key and value names, splitting of key paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chromaset {

inline constexpr std::size_t kMaxKeyNameChars = 255;
inline constexpr std::size_t kMaxValueNameChars = 16383;
// The deepest a key may lie below its root, as in the Windows registry.
inline constexpr std::size_t kMaxKeyDepth = 512;

// The Unicode case folding of a UTF-8 name, the form names are compared and sorted by. Bytes
// that are not valid UTF-8 pass through unchanged (ASCII letters still folded).
std::string foldName(std::string_view name);

// The number of characters (code points) of a UTF-8 text.
std::size_t characterCount(std::string_view text);

// Splits a key path into its levels: a trailing backslash and empty levels are passed over.
// Gives kRegBadPathname for a leading backslash and kRegInvalidParameter for a level longer
// than 255 characters or more than kMaxKeyDepth levels, 0 otherwise.
int32_t splitKeyPath(std::string_view path, std::vector<std::string_view>& levels);

}  // namespace chromaset
