#include "reg_commands.h"

#include <ostream>
#include <vector>

#include "platform/registry/key_names.h"

namespace chromaset {
namespace {

struct Value {
    std::string name;
    uint32_t type;
    std::string data;
};

std::vector<Value> valuesOf(RegistryKey& key, int32_t& status) {
    std::vector<Value> values;
    Value value;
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

std::string valueLine(const Value& value) {
    return "    " + (value.name.empty() ? std::string("(Default)") : value.name) + "    " +
           typeName(value.type) + "    " + displayData(value.type, value.data) + "\n";
}

// A path as typed, less its trailing backslashes.
std::string typedPath(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

std::string displayName(RegRoot root, const std::string& path) {
    return path.empty() ? std::string(longRootName(root))
                        : std::string(longRootName(root)) + "\\" + path;
}

// Prints the block of one key: a blank line, the key, its values; then its subkeys, as
// paths or (recursive) as blocks of their own.
int32_t queryBlock(RegTool& tool, RegistryHive& hive, RegistryKey& key, const std::string& path,
                   const std::string& shown, bool recursive) {
    int32_t status = kRegSuccess;
    const std::vector<Value> values = valuesOf(key, status);
    if (status != kRegSuccess) return status;
    const std::vector<std::string> subKeys = subKeysOf(key, status);
    if (status != kRegSuccess) return status;
    tool.out << "\n" << shown << "\n";
    for (const Value& value : values) tool.out << valueLine(value);
    if (!recursive) {
        if (!subKeys.empty()) tool.out << "\n";
        for (const std::string& name : subKeys) tool.out << shown << "\\" << name << "\n";
        return kRegSuccess;
    }
    for (const std::string& name : subKeys) {
        std::unique_ptr<RegistryKey> sub;
        status = hive.openKey(join(path, name), KEY_READ_WRITE_0x3F, sub);
        if (status == kRegNotFound) continue;  // deleted meanwhile
        if (status == kRegSuccess)
            status = queryBlock(tool, hive, *sub, join(path, name), shown + "\\" + name, true);
        if (status != kRegSuccess) return status;
    }
    return kRegSuccess;
}

// Prints the blocks of the keys (this one, or with `recursive` its whole tree) that hold the
// value; counts them in `found`.
int32_t queryValue(RegTool& tool, RegistryHive& hive, RegistryKey& key, const std::string& path,
                   const std::string& shown, const std::string& name, bool recursive, int& found) {
    Value value{name, 0, {}};
    int32_t status = key.queryValue(name, value.type, value.data);
    if (status == kRegSuccess) {
        // Show the name in its stored spelling.
        int32_t listed = kRegSuccess;
        for (const Value& stored : valuesOf(key, listed))
            if (foldName(stored.name) == foldName(name)) value.name = stored.name;
        tool.out << "\n" << shown << "\n" << valueLine(value);
        ++found;
    } else if (status != kRegNotFound) {
        return status;
    }
    if (!recursive) return kRegSuccess;
    const std::vector<std::string> subKeys = subKeysOf(key, status);
    if (status != kRegSuccess) return status;
    for (const std::string& sub : subKeys) {
        std::unique_ptr<RegistryKey> child;
        status = hive.openKey(join(path, sub), KEY_READ_WRITE_0x3F, child);
        if (status == kRegNotFound) continue;
        if (status == kRegSuccess)
            status = queryValue(tool, hive, *child, join(path, sub), shown + "\\" + sub, name, true,
                                found);
        if (status != kRegSuccess) return status;
    }
    return kRegSuccess;
}

}  // namespace

int RegTool::error(const std::string& what) {
    err << kToolName << ": ERROR: " << what << "\n";
    return 1;
}

int RegTool::success() {
    out << kToolName << ": The operation completed successfully.\n";
    return 0;
}

std::string RegTool::statusText(int32_t status, RegRoot root, const std::string& notFound) {
    switch (status) {
        case kRegNotFound:
            return notFound;
        case kRegAccessDenied:
            return "Access is denied: the registry file " + hive(root).file() +
                   " cannot be written.";
        case kRegBadDatabase:
            return "";  // the store has said which file cannot be read and why
        case kRegBadPathname:
            return "Invalid key name: a key path may not start with a backslash.";
        case kRegInvalidParameter:
            return "Invalid name: key names have at most 255 characters, value names 16383.";
        case kRegKeyDeleted:
            return "The key was deleted by another process meanwhile.";
        default:
            return "The registry operation failed (status " + std::to_string(status) + ").";
    }
}

int RegTool::failure(int32_t status, RegRoot root, const std::string& notFound) {
    const std::string text = statusText(status, root, notFound);
    return text.empty() ? 1 : error(text);
}

bool RegTool::confirm(bool force, const std::string& question, const std::string& refusal) {
    if (force) return true;
    const std::optional<bool> answer = ask(question);
    if (!answer) {
        error(refusal + " (there is no terminal to ask).");
        return false;
    }
    if (!*answer) err << kToolName << ": The operation was cancelled.\n";
    return *answer;
}

int regQuery(RegTool& tool, RegRoot root, const std::string& typed,
             const std::optional<std::string>& valueName, bool recursive) {
    const std::string path = typedPath(typed);
    SqliteHive& hive = tool.hive(root);
    std::unique_ptr<RegistryKey> key;
    int32_t status = hive.openKey(path, KEY_READ_WRITE_0x3F, key);
    if (status != kRegSuccess)
        return tool.failure(status, root, "Unable to find the specified registry key.");
    const std::string shown = displayName(root, path);
    if (!valueName) {
        status = queryBlock(tool, hive, *key, path, shown, recursive);
        return status == kRegSuccess ? 0 : tool.failure(status, root, "");
    }
    int found = 0;
    status = queryValue(tool, hive, *key, path, shown, *valueName, recursive, found);
    if (status != kRegSuccess) return tool.failure(status, root, "");
    if (found == 0) return tool.error("Unable to find the specified registry value.");
    return 0;
}

int regAdd(RegTool& tool, RegRoot root, const std::string& typed,
           const std::optional<std::string>& valueName, const std::optional<std::string>& type,
           const std::optional<std::string>& separator, const std::optional<std::string>& data,
           bool force) {
    const std::string path = typedPath(typed);
    SqliteHive& hive = tool.hive(root);
    const bool keyOnly = !valueName && !type && !data;
    uint32_t typeNumber = REG_SZ;
    if (type) {
        const std::optional<uint32_t> known = typeFromName(*type);
        if (!known) return tool.error("Invalid syntax. Unknown type " + *type + ".");
        typeNumber = *known;
    }
    if (separator && typeNumber != REG_MULTI_SZ)
        return tool.error("Invalid syntax. /s is for REG_MULTI_SZ only.");
    std::string bytes;
    std::string problem;
    if (!keyOnly &&
        !dataFromText(typeNumber, data.value_or(""), separator.value_or(""), bytes, problem))
        return tool.error("Invalid data: " + problem + ".");

    std::unique_ptr<RegistryKey> key;
    int32_t status = hive.openKey(path, KEY_READ_WRITE_0x3F, key);
    if (status == kRegSuccess && !keyOnly) {
        const std::string name = valueName.value_or("");
        uint32_t oldType, oldSize;
        if (key->queryValueInfo(name, oldType, oldSize) == kRegSuccess &&
            !tool.confirm(force,
                          "Value " + (name.empty() ? std::string("(Default)") : name) +
                              " exists, overwrite it (Yes/No)?",
                          "The value exists; add /f to overwrite it without asking"))
            return 1;
    } else if (status != kRegSuccess && status != kRegNotFound) {
        return tool.failure(status, root, "");
    }
    if (!key) {
        status = hive.createKey(path, KEY_READ_WRITE_0x3F, key);
        if (status != kRegSuccess) return tool.failure(status, root, "");
    }
    if (!keyOnly) {
        status = key->setValue(valueName.value_or(""), typeNumber, bytes);
        if (status != kRegSuccess) return tool.failure(status, root, "");
    }
    return tool.success();
}

int regDelete(RegTool& tool, RegRoot root, const std::string& typed, RegDeleteWhat what,
              const std::string& valueName, bool force) {
    const std::string path = typedPath(typed);
    SqliteHive& hive = tool.hive(root);
    const std::string shown = displayName(root, path);
    std::unique_ptr<RegistryKey> key;
    int32_t status = hive.openKey(path, KEY_READ_WRITE_0x3F, key);
    if (status != kRegSuccess)
        return tool.failure(status, root, "Unable to find the specified registry key.");

    if (what == RegDeleteWhat::Key) {
        if (path.empty() || path.find_first_not_of('\\') == std::string::npos)
            return tool.error("Invalid key name: a root key cannot be deleted.");
        if (!tool.confirm(force, "Permanently delete the registry key " + shown + " (Yes/No)?",
                          "Add /f to delete the key without asking"))
            return 1;
        status = hive.deleteKeyTree(path);
    } else if (what == RegDeleteWhat::Value) {
        uint32_t type, size;
        status = key->queryValueInfo(valueName, type, size);
        if (status != kRegSuccess)
            return tool.failure(status, root, "Unable to find the specified registry value.");
        const std::string shownName = valueName.empty() ? "(Default)" : valueName;
        if (!tool.confirm(force, "Delete the registry value " + shownName + " (Yes/No)?",
                          "Add /f to delete the value without asking"))
            return 1;
        status = key->deleteValue(valueName);
    } else {
        if (!tool.confirm(force, "Delete all values under the registry key " + shown + " (Yes/No)?",
                          "Add /f to delete the values without asking"))
            return 1;
        const std::vector<Value> values = valuesOf(*key, status);
        if (status == kRegSuccess) status = hive.begin();
        for (std::size_t i = 0; status == kRegSuccess && i < values.size(); ++i)
            status = key->deleteValue(values[i].name);
        if (status == kRegSuccess)
            status = hive.commit();
        else
            hive.rollback();
    }
    if (status != kRegSuccess)
        return tool.failure(status, root, "Unable to find the specified registry key.");
    return tool.success();
}

}  // namespace chromaset
