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

// The bytes to store for the /d text of a type; an error text when the text does not fit.
// REG_SZ, REG_EXPAND_SZ: the text and one NUL. REG_MULTI_SZ: the parts between `separator`,
// each with a NUL, and a final NUL. REG_DWORD, REG_QWORD: a number, decimal or 0x hex.
// REG_BINARY, REG_NONE and other types: hex digits, two per byte.
bool dataFromText(uint32_t type, std::string_view text, std::string_view separator,
                  std::string& bytes, std::string& error);

// How query shows data: REG_SZ up to its first NUL, REG_DWORD "0x7", REG_MULTI_SZ "a\0b",
// anything else as hex digits "0102FF".
std::string displayData(uint32_t type, std::string_view bytes);

// True when `bytes` are valid UTF-8.
bool isUtf8(std::string_view bytes);

}  // namespace chromaset
