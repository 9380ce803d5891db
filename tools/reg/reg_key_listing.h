// SPDX-License-Identifier: MIT
// What the operations of chromaset-reg share: a key's values and subkeys as lists, paths and
// names as the tool shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/util/registry/registry.h"
#include "reg_data.h"

namespace chromaset {

struct RegValue {
    std::string name;
    uint32_t type = 0;
    std::string data;
};

// Every value of the key in its order, every subkey name in enumeration order; `status` is
// kRegSuccess or the failure that ended the listing.
std::vector<RegValue> valuesOf(RegistryKey& key, int32_t& status);
std::vector<std::string> subKeysOf(RegistryKey& key, int32_t& status);

// "path\name", or "name" below the root.
std::string join(const std::string& path, const std::string& name);
// A value as query prints it: four blanks, name, four blanks, type, four blanks, data.
std::string valueLine(const RegValue& value);
// A path as typed, less its trailing backslashes.
std::string typedPath(std::string path);
// The key with its long root name: "HKEY_CURRENT_USER\path".
std::string displayName(RegRoot root, const std::string& path);

}  // namespace chromaset
