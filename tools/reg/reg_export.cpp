// export of chromaset-reg: a key and its subkeys as a registry file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "reg_commands.h"
#include "reg_file.h"
#include "reg_key_listing.h"

namespace chromaset {
namespace {

// Appends the block of a key and then those of its subkeys, depth first.
int32_t exportTree(RegistryHive& hive, RegistryKey& key, const std::string& path,
                   const std::string& shown, RegFileForm form, std::string& text,
                   std::string& problem) {
    if (!writableRegName(shown)) {
        problem = "the key " + shown + " has a line break in its name";
        return kRegInvalidParameter;
    }
    text += "[" + shown + "]\n";
    std::string name, data;
    uint32_t type = 0;
    int32_t status;
    std::string others;
    for (uint32_t i = 0; (status = key.enumValue(i, name, type, data)) == kRegSuccess; ++i) {
        if (!writableRegName(name)) {
            problem = "the value \"" + name + "\" of " + shown + " has a line break in its name";
            return kRegInvalidParameter;
        }
        // The default value comes first.
        (name.empty() ? text : others) += formatRegValue(name, type, data, form) + "\n";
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
        if (status == kRegNotFound) continue;
        if (status == kRegSuccess)
            status =
                exportTree(hive, *child, join(path, sub), shown + "\\" + sub, form, text, problem);
        if (status != kRegSuccess) return status;
    }
    return kRegSuccess;
}

// Writes the file whole: into a temporary file beside it, then renamed over it, so that a
// failure leaves an existing file as it was. Other targets (a device, a pipe) are written
// directly.
bool writeWhole(const std::string& file, const std::string& text, std::string& reason) {
    struct stat info {};
    const bool special = stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    const std::string target = special ? file : file + ".tmp-" + std::to_string(getpid());
    std::FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
        reason = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    const int savedErrno = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        reason = std::strerror(written ? errno : savedErrno);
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
              bool force, RegFileForm form) {
    std::string path = typed;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    ToolHive& hive = tool.hive(root);
    std::unique_ptr<RegistryKey> key;
    int32_t status = hive.openKey(path, KEY_READ_WRITE_0x3F, key);
    if (status != kRegSuccess)
        return tool.failure(status, root, "Unable to find the specified registry key.");
    std::string text =
        std::string(form == RegFileForm::Unicode ? kUnicodeHeader : kRegedit4Header) + "\n\n";
    std::string problem;
    const std::string shown = path.empty() ? std::string(longRootName(root))
                                           : std::string(longRootName(root)) + "\\" + path;
    status = exportTree(hive, *key, path, shown, form, text, problem);
    if (!problem.empty()) return tool.error("Cannot export: " + problem + ".");
    if (status != kRegSuccess)
        return tool.failure(status, root, "Unable to find the specified registry key.");
    if (access(file.c_str(), F_OK) == 0 &&
        !tool.confirm(force, "File " + file + " already exists. Overwrite it (Yes/No)?",
                      "The file exists; add /y to overwrite it without asking"))
        return 1;
    std::string reason;
    if (!writeWhole(file, encodeRegFile(text, form), reason))
        return tool.error("Cannot write " + file + ": " + reason + ".");
    return tool.success();
}

}  // namespace chromaset
