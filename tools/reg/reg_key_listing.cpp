// SPDX-License-Identifier: MIT
#include "reg_key_listing.h"

namespace chromaset {

// Lists what a registry key holds and formats paths and values for display. The two listing
// functions count an index up until the key reports no more items, which they turn into
// kRegSuccess. After another failure the returned list holds just the entries read so far, so
// callers check `status` first.
std::vector<RegValue> valuesOf(RegistryKey& key, int32_t& status) {
    std::vector<RegValue> values;
    RegValue value;
    uint32_t i = 0;
    while ((status = key.enumValue(i++, value.name, value.type, value.data)) == kRegSuccess)
        values.push_back(value);
    if (status == kRegNoMoreItems) status = kRegSuccess;
    return values;
}

std::vector<std::string> subKeysOf(RegistryKey& key, int32_t& status) {
    std::vector<std::string> names;
    std::string name;
    uint32_t i = 0;
    while ((status = key.enumSubKey(i++, name)) == kRegSuccess) names.push_back(name);
    if (status == kRegNoMoreItems) status = kRegSuccess;
    return names;
}

std::string join(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "\\" + name;
}

// The unnamed value is shown as "(Default)", so an empty name never leaves a gap in the line.
std::string valueLine(const RegValue& value) {
    return "    " + (value.name.empty() ? std::string("(Default)") : value.name) + "    " +
           typeName(value.type) + "    " + displayData(value.type, value.data) + "\n";
}

// A path made up only of backslashes becomes empty, which here means the root itself.
std::string typedPath(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

std::string displayName(RegRoot root, const std::string& path) {
    return path.empty() ? std::string(longRootName(root))
                        : std::string(longRootName(root)) + "\\" + path;
}

}  // namespace chromaset
