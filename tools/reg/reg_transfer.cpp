// export and import of chromaset-reg.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>

#include "reg_commands.h"
#include "reg_file.h"

namespace chromaset {
namespace {

// Writes a registry tree to a text file and applies such a file to the hives. Export collects the
// whole text in memory by walking the tree, and touches the target file only after the walk has
// succeeded and an overwrite was agreed to. Import parses the complete file into operations first,
// then begins a transaction on the hives concerned, runs the operations in file order and commits.
// Failures travel as a status, or as a `problem` text when the status alone would say too little.
std::string join(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "\\" + name;
}

// Appends the block of a key and then those of its subkeys, depth first.
int32_t exportTree(RegistryHive& hive, RegistryKey& key, const std::string& path,
                   const std::string& shown, std::string& text, std::string& problem) {
    // A key header takes one line of the file, so a name with a line break could not be read back.
    // `problem` tells regExport exactly which name stopped the export.
    if (!writableRegName(shown)) {
        problem = "the key " + shown + " has a line break in its name";
        return kRegInvalidParameter;
    }
    text += "[" + shown + "]\n";
    std::string name, data;
    uint32_t type = 0;
    int32_t status;
    // Named values wait here while the default value goes straight to `text`, so it comes first
    // whatever its index: "a", "", "b" is written as "", "a", "b".
    std::string others;
    for (uint32_t i = 0; (status = key.enumValue(i, name, type, data)) == kRegSuccess; ++i) {
        if (!writableRegName(name)) {
            problem = "the value \"" + name + "\" of " + shown + " has a line break in its name";
            return kRegInvalidParameter;
        }
        // The default value comes first.
        (name.empty() ? text : others) += formatRegValue(name, type, data) + "\n";
    }
    if (status != kRegNoMoreItems) return status;
    text += others + "\n";
    std::vector<std::string> subKeys;
    for (uint32_t i = 0; (status = key.enumSubKey(i, name)) == kRegSuccess; ++i)
        subKeys.push_back(name);
    if (status != kRegNoMoreItems) return status;
    for (const std::string& sub : subKeys) {
        std::unique_ptr<RegistryKey> child;
        status = hive.openKey(join(path, sub), KEY_READ_WRITE_0x3F, child);
        // A subkey that vanished between the listing and this call is left out and does not fail
        // the export.
        if (status == kRegNotFound) continue;
        if (status == kRegSuccess)
            status = exportTree(hive, *child, join(path, sub), shown + "\\" + sub, text, problem);
        if (status != kRegSuccess) return status;
    }
    return kRegSuccess;
}

// Writes the file whole: into a temporary file beside it, then renamed over it, so that a
// failure leaves an existing file as it was. Other targets (a device, a pipe) are written
// directly.
bool writeWhole(const std::string& file, const std::string& text, std::string& reason) {
    struct stat info {};
    // When stat fails, as for a file that does not exist yet, the target counts as regular and
    // takes the route through the temporary file.
    const bool special = stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    // The temporary file sits in the target's own directory because rename cannot cross file
    // systems. The process id keeps two running exports apart: out.reg becomes out.reg.tmp-4321 in
    // process 4321.
    const std::string target = special ? file : file + ".tmp-" + std::to_string(getpid());
    std::FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
        reason = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Saved before fclose, which may overwrite errno.
    const int savedErrno = errno;
    // fclose flushes what is still buffered, so a full disk may show up only here.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        reason = std::strerror(written ? errno : savedErrno);
        // Only a temporary file may be removed; a special target is the user's own device or pipe.
        if (!special) std::remove(target.c_str());
        return false;
    }
    if (!special && std::rename(target.c_str(), file.c_str()) != 0) {
        reason = std::strerror(errno);
        std::remove(target.c_str());
        return false;
    }
    return true;
}

}  // namespace

int regExport(RegTool& tool, RegRoot root, const std::string& typed, const std::string& file,
              bool force) {
    std::string path = typed;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    SqliteHive& hive = tool.hive(root);
    std::unique_ptr<RegistryKey> key;
    int32_t status = hive.openKey(path, KEY_READ_WRITE_0x3F, key);
    if (status != kRegSuccess)
        return tool.failure(status, root, "Unable to find the specified registry key.");
    std::string text = std::string(kRegFileHeader) + "\n\n";
    std::string problem;
    const std::string shown = path.empty() ? std::string(longRootName(root))
                                           : std::string(longRootName(root)) + "\\" + path;
    status = exportTree(hive, *key, path, shown, text, problem);
    // Checked before `status`, since the general failure text would hide the name that caused the
    // stop.
    if (!problem.empty()) return tool.error("Cannot export: " + problem + ".");
    if (status != kRegSuccess)
        return tool.failure(status, root, "Unable to find the specified registry key.");
    // Asked only once the text is complete, so a failed export never bothers the user with the
    // question. A refusal returns 1 and leaves the file as it is.
    if (access(file.c_str(), F_OK) == 0 &&
        !tool.confirm(force, "File " + file + " already exists. Overwrite it (Yes/No)?",
                      "The file exists; add /y to overwrite it without asking"))
        return 1;
    std::string reason;
    if (!writeWhole(file, text, reason))
        return tool.error("Cannot write " + file + ": " + reason + ".");
    return tool.success();
}

int regImport(RegTool& tool, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return tool.error("Cannot read " + file + ": " + std::strerror(errno) + ".");
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Reaching the end of the file does not set bad(); only a real read error does.
    if (in.bad()) return tool.error("Cannot read " + file + ".");
    std::vector<RegFileOperation> operations;
    std::string problem;
    // Parsing ends before a hive is opened, so a malformed file leaves nothing to roll back.
    if (!parseRegFile(bytes, operations, problem))
        return tool.error(file + " " + problem + ". Nothing was imported.");

    // One transaction per hive that the file touches; all of them commit or none does.
    bool used[2] = {false, false};
    for (const RegFileOperation& op : operations) used[static_cast<int>(op.root)] = true;
    // The enum value of a root serves as the index into `used`, so this order must match the
    // values of RegRoot.
    const RegRoot roots[2] = {RegRoot::CurrentUser, RegRoot::LocalMachine};
    bool begun[2] = {false, false};
    int32_t status = kRegSuccess;
    RegRoot failedRoot = RegRoot::CurrentUser;
    int failedLine = 0;
    for (int r = 0; r < 2 && status == kRegSuccess; ++r)
        if (used[r]) {
            status = tool.hive(roots[r]).begin();
            // Set only after a successful begin, so that rollback never reaches a hive without a
            // transaction.
            begun[r] = status == kRegSuccess;
            failedRoot = roots[r];
        }

    for (const RegFileOperation& op : operations) {
        // After a failed begin the loop stops before its first operation. `failedLine` is then
        // still 0 and the message names no line.
        if (status != kRegSuccess) break;
        SqliteHive& hive = tool.hive(op.root);
        std::unique_ptr<RegistryKey> key;
        switch (op.kind) {
            case RegFileOperation::CreateKey:
                status = hive.createKey(op.path, KEY_READ_WRITE_0x3F, key);
                break;
            case RegFileOperation::DeleteKey:
                status = hive.deleteKeyTree(op.path);
                // A key that is already absent is what the operation wanted, so the import goes
                // on.
                if (status == kRegNotFound) status = kRegSuccess;
                break;
            case RegFileOperation::SetValue:
                // createKey rather than openKey, so a value can be set under a key that does not
                // exist yet.
                status = hive.createKey(op.path, KEY_READ_WRITE_0x3F, key);
                if (status == kRegSuccess) status = key->setValue(op.name, op.type, op.data);
                break;
            case RegFileOperation::DeleteValue:
                status = hive.openKey(op.path, KEY_READ_WRITE_0x3F, key);
                if (status == kRegSuccess) status = key->deleteValue(op.name);
                // Covers both a missing key and a missing value, as either status ends up here.
                if (status == kRegNotFound) status = kRegSuccess;
                break;
        }
        failedRoot = op.root;
        failedLine = op.line;
    }
    for (int r = 0; r < 2 && status == kRegSuccess; ++r)
        if (begun[r]) {
            status = tool.hive(roots[r]).commit();
            begun[r] = false;
            failedRoot = roots[r];
        }
    if (status == kRegSuccess) return tool.success();
    for (int r = 0; r < 2; ++r)
        if (begun[r]) tool.hive(roots[r]).rollback();
    std::string reason = tool.statusText(status, failedRoot, "the key is missing.");
    if (reason.empty()) reason = "the registry file cannot be read.";
    if (failedLine > 0) reason = "line " + std::to_string(failedLine) + ": " + reason;
    return tool.error(file + " " + reason + " Nothing was imported.");
}

}  // namespace chromaset
