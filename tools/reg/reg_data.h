// SPDX-License-Identifier: MIT
// Value types and data of chromaset-reg: type names, data given on the command line, and
// data as query shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chromaset {

// The hive a key text names: its first level, any case.
enum class RegRoot { CurrentUser, LocalMachine };

// Splits "HKCU\Software\X" into its root and the path below it; false for another root.
bool parseRootedKey(std::string_view text, RegRoot& root, std::string& path);
std::string_view longRootName(RegRoot root);

// "REG_SZ" etc.; other numbers as "REG_0x…".
std::string typeName(uint32_t type);
// The type number of a /t argument, any case; nothing for an unknown name.
std::optional<uint32_t> typeFromName(std::string_view name);

// The bytes add stores for the /d text of a type (`given` unset without /d); an error text
// when the text does not fit. REG_SZ, REG_EXPAND_SZ: the text and one NUL. REG_MULTI_SZ: the
// parts between the separator (one character; "\0" by default), each with a NUL, and a final
// NUL. REG_DWORD, REG_DWORD_BIG_ENDIAN: a number, decimal or 0x hex, needed. REG_QWORD: the
// same, or a negative decimal that wraps (-1); 0 without /d. REG_NONE: the text in UTF-16LE
// with its NUL. REG_BINARY and other types: hex digits, an odd count with a leading 0.
bool dataFromText(uint32_t type, const std::optional<std::string>& given,
                  const std::optional<std::string>& separator, std::string& bytes,
                  std::string& error);

// How query shows data: REG_SZ and REG_EXPAND_SZ up to the first NUL, a 4-byte REG_DWORD
// or REG_DWORD_BIG_ENDIAN "0x7", an 8-byte REG_QWORD "0x1f", REG_MULTI_SZ "a\0b", anything
// else as hex digits "0102FF".
std::string displayData(uint32_t type, std::string_view bytes);

}  // namespace chromaset
