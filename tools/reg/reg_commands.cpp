// SPDX-License-Identifier: MIT
#include "reg_commands.h"

#include <ostream>
#include <vector>

#include "reg_key_listing.h"

namespace chromaset {

// Carries out add and delete on a hive and turns the outcome into a message and an exit status. A
// command opens the key, asks through confirm() before it overwrites or deletes, makes the change
// and ends in success(), failure() or error(), whose result it returns. failure() takes its
// wording from statusText(), where an empty text means that nothing more is printed. The success
// line goes to `out`, errors and cancellations to `err`.
int RegTool::error(const std::string& what) {
    err << kToolName << ": ERROR: " << what << "\n";
    return 1;
}

namespace {

// How a message names the hive: its file, or on Windows the registry's root.
std::string hiveNameOf(ToolHive& hive, RegRoot root) {
#ifdef _WIN32
    (void)hive;
    return root == RegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
#else
    (void)root;
    return hive.file();
#endif
}

}  // namespace

std::string RegTool::hiveName(RegRoot root) {
    return hiveNameOf(hive(root), root);
}

int RegTool::success() {
#ifndef _WIN32
    // A change counts as made once it survives a power cut: the hives' logs are synced
    // before the tool says so, and a failed sync makes the call fail.
    for (const RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
        // Both hives are synced, since this method is not told which one the command changed. A
        // failure returns before the success line is printed.
        const int32_t synced = hive(root).syncWrites();
        if (synced != kRegSuccess) return failure(synced, root, "");
    }
#endif
    out << kToolName << ": The operation completed successfully.\n";
    return 0;
}

// Builds the reason for a status. `notFound` is the caller's wording for kRegNotFound, since only
// the caller knows whether a key or a value was looked for.
std::string RegTool::statusText(int32_t status, RegRoot root, const std::string& notFound) {
    switch (status) {
        case kRegNotFound:
            return notFound;
        case kRegAccessDenied:
            return "Access is denied: the registry file " + hiveName(root) + " cannot be written.";
        case kRegBadDatabase:
            return "";  // the store has said which file cannot be read and why
        case kRegBadPathname:
            return "Invalid key name: a key path may not start with a backslash.";
        case kRegInvalidParameter:
            return "Invalid name: key names have at most 255 characters, value names 16383.";
        case kRegDiskFull:
            return "The registry file " + hiveName(root) +
                   " cannot be written: the file system is full.";
        case kRegKeyDeleted:
            return "The key was deleted by another process meanwhile.";
        default:
            return "The registry operation failed (status " + std::to_string(status) + ").";
    }
}

// Returns 1 in either case; the test for an empty text avoids an "ERROR:" line with no reason
// after it.
int RegTool::failure(int32_t status, RegRoot root, const std::string& notFound) {
    const std::string text = statusText(status, root, notFound);
    return text.empty() ? 1 : error(text);
}

// True only with `force` or a yes. A No and a missing terminal each print their message here, so
// callers just return 1.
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

// Type, separator and data are checked before the key is opened, so bad input leaves the hive
// untouched and creates no key.
int regAdd(RegTool& tool, RegRoot root, const std::string& typed,
           const std::optional<std::string>& valueName, const std::optional<std::string>& type,
           const std::optional<std::string>& separator, const std::optional<std::string>& data,
           bool force) {
    const std::string path = typedPath(typed);
    ToolHive& hive = tool.hive(root);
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
    if (!dataFromText(typeNumber, data, separator, bytes, problem))
        return tool.error("Invalid data: " + problem + ".");

    // Without /v or /ve the value is the default one: "add KEY" sets it to an empty text.
    const std::string name = valueName.value_or("");
    std::unique_ptr<RegistryKey> key;
    // A missing key is no error here: `key` stays null and createKey makes it further down.
    int32_t status = hive.openKey(path, kKeyReadWriteAccess, key);
    if (status != kRegSuccess && status != kRegNotFound) return tool.failure(status, root, "");
    // Only a question needs to know whether the value exists; /f asks none.
    uint32_t oldType, oldSize;
    // `key` is tested first because a key that does not exist yet has no value to look up and
    // nothing to overwrite.
    if (key && !force && key->queryValueInfo(name, oldType, oldSize) == kRegSuccess &&
        !tool.confirm(force,
                      "Value " + (name.empty() ? std::string("(Default)") : name) +
                          " exists, overwrite it (Yes/No)?",
                      "The value exists; add /f to overwrite it without asking"))
        return 1;
    if (!key) {
        status = hive.createKey(path, kKeyReadWriteAccess, key);
        if (status != kRegSuccess) return tool.failure(status, root, "");
    }
    // Type and data are written together, so an overwrite replaces the type too: add without /t
    // turns an existing REG_DWORD into a REG_SZ.
    status = key->setValue(name, typeNumber, bytes);
    if (status != kRegSuccess) return tool.failure(status, root, "");
    return tool.success();
}

// Opens the key first for all three targets, so a missing key is reported before a question is
// put.
int regDelete(RegTool& tool, RegRoot root, const std::string& typed, RegDeleteWhat what,
              const std::string& valueName, bool force) {
    const std::string path = typedPath(typed);
    ToolHive& hive = tool.hive(root);
    const std::string shown = displayName(root, path);
    std::unique_ptr<RegistryKey> key;
    int32_t status = hive.openKey(path, kKeyReadWriteAccess, key);
    if (status != kRegSuccess)
        return tool.failure(status, root, "Unable to find the specified registry key.");

    if (what == RegDeleteWhat::Key) {
        // A path made only of backslashes counts as the root just as the empty path does; both are
        // refused before the question, even with /f.
        if (path.empty() || path.find_first_not_of('\\') == std::string::npos)
            return tool.error("Invalid key name: a root key cannot be deleted.");
        if (!tool.confirm(force, "Permanently delete the registry key " + shown + " (Yes/No)?",
                          "Add /f to delete the key without asking"))
            return 1;
        status = hive.deleteKeyTree(path);
    } else if (what == RegDeleteWhat::Value) {
        uint32_t type, size;
        // Looks the value up only to report a missing one before asking; its type and size are not
        // used.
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
        // Collects the values before the first delete, because deleting while listing would shift
        // the entries still to come. A failed listing shows in `status` and skips the deletes.
        const std::vector<RegValue> values = valuesOf(*key, status);
        // The transaction makes the deletes one change: if the third of five fails, the loop stops
        // and the rollback brings back the first two.
        if (status == kRegSuccess) status = hive.begin();
        for (std::size_t i = 0; status == kRegSuccess && i < values.size(); ++i)
            status = key->deleteValue(values[i].name);
        if (status == kRegSuccess)
            status = hive.commit();
        else
            hive.rollback();
    }
    // A key that vanished between the open and the delete can still end here as not found, hence
    // the same wording as above.
    if (status != kRegSuccess)
        return tool.failure(status, root, "Unable to find the specified registry key.");
    return tool.success();
}

}  // namespace chromaset
