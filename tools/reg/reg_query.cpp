// SPDX-License-Identifier: MIT
// query of chromaset-reg, printed as the conventional tool prints it: a blank line, then for a
// key with values its full name, its values and a blank line; without /s then the subkeys'
// full names; with /s the same block for every subkey, depth first, each subkey's name shown
// even when it has no values.
#include <ostream>

#include "platform/registry/key_names.h"
#include "reg_commands.h"
#include "reg_key_listing.h"

namespace chromaset {
namespace {

struct QueryState {
    RegTool& tool;
    RegistryHive& hive;
    int found = 0;
};

// Prints the values of a key as a block ("" when it has none and `always` is false).
int32_t printValues(QueryState& state, RegistryKey& key, const std::string& shown, bool always) {
    int32_t status = kRegSuccess;
    const std::vector<RegValue> values = valuesOf(key, status);
    if (status != kRegSuccess) return status;
    if (values.empty() && !always) return kRegSuccess;
    state.tool.out << shown << "\n";
    for (const RegValue& value : values) state.tool.out << valueLine(value);
    state.tool.out << "\n";
    return kRegSuccess;
}

// The blocks of every subkey of `key`, depth first.
int32_t printTree(QueryState& state, RegistryKey& key, const std::string& path,
                  const std::string& shown) {
    int32_t status = kRegSuccess;
    const std::vector<std::string> subKeys = subKeysOf(key, status);
    if (status != kRegSuccess) return status;
    for (const std::string& name : subKeys) {
        std::unique_ptr<RegistryKey> sub;
        status = state.hive.openKey(join(path, name), kKeyReadWriteAccess, sub);
        if (status == kRegNotFound) continue;  // deleted meanwhile
        if (status == kRegSuccess) status = printValues(state, *sub, shown + "\\" + name, true);
        if (status == kRegSuccess)
            status = printTree(state, *sub, join(path, name), shown + "\\" + name);
        if (status != kRegSuccess) return status;
    }
    return kRegSuccess;
}

// Prints the block of one value of the key when it has it, with the name in its stored
// spelling; counts it in `found`.
int32_t printMatch(QueryState& state, RegistryKey& key, const std::string& shown,
                   const std::string& name) {
    RegValue value{name, 0, {}};
    int32_t status = key.queryValue(name, value.type, value.data);
    if (status == kRegNotFound) return kRegSuccess;
    if (status != kRegSuccess) return status;
    for (const RegValue& stored : valuesOf(key, status))
        if (foldName(stored.name) == foldName(name)) value.name = stored.name;
    if (state.found++ == 0) state.tool.out << "\n";
    state.tool.out << shown << "\n" << valueLine(value) << "\n";
    return kRegSuccess;
}

int32_t searchTree(QueryState& state, RegistryKey& key, const std::string& path,
                   const std::string& shown, const std::string& name) {
    int32_t status = kRegSuccess;
    const std::vector<std::string> subKeys = subKeysOf(key, status);
    if (status != kRegSuccess) return status;
    for (const std::string& sub : subKeys) {
        std::unique_ptr<RegistryKey> child;
        status = state.hive.openKey(join(path, sub), kKeyReadWriteAccess, child);
        if (status == kRegNotFound) continue;
        if (status == kRegSuccess) status = printMatch(state, *child, shown + "\\" + sub, name);
        if (status == kRegSuccess)
            status = searchTree(state, *child, join(path, sub), shown + "\\" + sub, name);
        if (status != kRegSuccess) return status;
    }
    return kRegSuccess;
}

}  // namespace

int regQuery(RegTool& tool, RegRoot root, const std::string& typed,
             const std::optional<std::string>& valueName, bool recursive) {
    const std::string path = typedPath(typed);
    ToolHive& hive = tool.hive(root);
    std::unique_ptr<RegistryKey> key;
    int32_t status = hive.openKey(path, kKeyReadWriteAccess, key);
    if (status != kRegSuccess)
        return tool.failure(status, root, "Unable to find the specified registry key.");
    const std::string shown = displayName(root, path);
    QueryState state{tool, hive};
    if (!valueName) {
        tool.out << "\n";
        status = printValues(state, *key, shown, false);
        if (status == kRegSuccess && recursive) status = printTree(state, *key, path, shown);
        if (status == kRegSuccess && !recursive) {
            const std::vector<std::string> subKeys = subKeysOf(*key, status);
            for (const std::string& name : subKeys) tool.out << shown << "\\" << name << "\n";
        }
        return status == kRegSuccess ? 0 : tool.failure(status, root, "");
    }
    status = printMatch(state, *key, shown, *valueName);
    if (status == kRegSuccess && state.found == 0 && valueName->empty()) {
        // A key without a default value shows it as not set.
        tool.out << "\n" << shown << "\n    (Default)    REG_SZ    (value not set)\n\n";
        ++state.found;
    }
    if (status == kRegSuccess && recursive)
        status = searchTree(state, *key, path, shown, *valueName);
    if (status != kRegSuccess) return tool.failure(status, root, "");
    if (state.found == 0) return tool.error("Unable to find the specified registry value.");
    if (recursive) tool.out << "End of search: " << state.found << " match(es) found.\n";
    return 0;
}

}  // namespace chromaset
