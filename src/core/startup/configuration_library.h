// SPDX-License-Identifier: MIT
// The configuration library as the program calls it: five C functions of a shared library
// that reads the target application's configuration file, and the 64-byte value buffer that
// every value passes through.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace chromaset {

inline constexpr size_t kConfigValueBufferSize = 64;
using ConfigValueBuffer = std::array<char, kConfigValueBufferSize>;

// The library's functions; texts cross as UTF-8.
struct ConfigurationFunctions {
    int16_t (*loadDllData)(const char* dataFile) = nullptr;
    int16_t (*getValue)(const char* key, char* buffer) = nullptr;
    int16_t (*getListCount)(const char* listKey) = nullptr;
    int16_t (*getListItem)(const char* listKey, int32_t index, char* buffer,
                           int32_t* unused) = nullptr;
    void (*releaseDllData)() = nullptr;
};

// The names the functions are exported under, in the order of ConfigurationFunctions.
inline constexpr std::array<std::string_view, 5> kConfigurationFunctionNames = {
    "loadDllData", "getValue", "getListCount", "getListItem", "releaseDllData"};

// The value a call returned: the first `length` characters of the buffer, whatever they are
// (a buffer the library left untouched gives what it held before). A length above the
// buffer's size gives the whole buffer; a negative length gives the empty text.
std::string valueFromBuffer(const ConfigValueBuffer& buffer, int16_t length);

// When an ICC or TRC list's count is written: after the library is released (ICC, TRC) or
// before (XML).
enum class CountWrite { afterRelease, beforeRelease };

class ConfigurationLibrary {
  public:
    // Receives a registry value of a list key: "NUM" with the count, then "1" to "NUM".
    using ListValueWriter =
        std::function<void(const std::string& valueName, const std::string& value)>;

    explicit ConfigurationLibrary(const ConfigurationFunctions& functions);

    // Loads the configuration file and gives the value of "INSTALL_PACKAGEID". The library is
    // left loaded.
    std::string packageIdentifier(const std::string& dataFile);

    // Hands one list to `write`: load, count, release and the count's write in the order
    // `countWrite` says; then each entry inside a load and release of its own.
    void copyList(const std::string& dataFile, std::string_view listName, CountWrite countWrite,
                  const ListValueWriter& write);

  private:
    ConfigurationFunctions functions_;
    ConfigValueBuffer buffer_{};  // all NUL at first, reused for every value
};

}  // namespace chromaset
