// SPDX-License-Identifier: MIT
// export of chromaset-reg: a key and its subkeys as a registry file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "reg_code_page.h"
#include "reg_commands.h"
#include "reg_file.h"
#include "reg_key_listing.h"
#include "utf16_text.h"

namespace chromaset {
namespace {

// How the file is written: its form and, for REGEDIT4, the code page of its text.
struct ExportText {
    RegFileForm form;
    int codePage = kUtf8CodePage;
    bool asciiOnly = false;  // quoted data in ASCII only

    // A name the file can carry: no line break, and in a code page one that it holds.
    bool holds(std::string_view name) const {
        std::string ignored;
        return writableRegName(name) &&
               (form == RegFileForm::Unicode || codePage == kUtf8CodePage ||
                encodeInCodePage(name, codePage, ignored));
    }
    std::string whyNot(std::string_view name) const {
        return writableRegName(name) ? " cannot be written in code page " + std::to_string(codePage)
                                     : " has a line break in its name";
    }
};

// Appends the block of a key and then those of its subkeys, depth first.
int32_t exportTree(RegistryHive& hive, RegistryKey& key, const std::string& path,
                   const std::string& shown, const ExportText& how, std::string& text,
                   std::string& problem) {
    if (!how.holds(shown)) {
        problem = "the key " + shown + how.whyNot(shown);
        return kRegInvalidParameter;
    }
    text += "[" + shown + "]\n";
    std::string name, data;
    uint32_t type = 0;
    int32_t status;
    std::string others;
    for (uint32_t i = 0; (status = key.enumValue(i, name, type, data)) == kRegSuccess; ++i) {
        if (!how.holds(name)) {
            problem = "the value name \"" + name + "\" of " + shown + how.whyNot(name);
            return kRegInvalidParameter;
        }
        // The default value comes first.
        (name.empty() ? text : others) +=
            formatRegValue(name, type, data, how.form, how.codePage, how.asciiOnly) + "\n";
    }
    if (status != kRegNoMoreItems) return status;
    text += others + "\n";
    std::vector<std::string> subKeys;
    for (uint32_t i = 0; (status = key.enumSubKey(i, name)) == kRegSuccess; ++i)
        subKeys.push_back(name);
    if (status != kRegNoMoreItems) return status;
    for (const std::string& sub : subKeys) {
        std::unique_ptr<RegistryKey> child;
        status = hive.openKey(join(path, sub), kKeyReadWriteAccess, child);
        if (status == kRegNotFound) continue;
        if (status == kRegSuccess)
            status =
                exportTree(hive, *child, join(path, sub), shown + "\\" + sub, how, text, problem);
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
    int32_t status = hive.openKey(path, kKeyReadWriteAccess, key);
    if (status != kRegSuccess)
        return tool.failure(status, root, "Unable to find the specified registry key.");
    const std::string shown = path.empty() ? std::string(longRootName(root))
                                           : std::string(longRootName(root)) + "\\" + path;
    ExportText how{form};
    if (form == RegFileForm::Utf8Regedit4) how.codePage = regedit4CodePage();
    std::string text, bytes, problem;
    // A REGEDIT4 file in a code page whose bytes happen to be valid UTF-8 would be read back
    // as UTF-8: then its quoted data is kept to ASCII, the rest going out as hex(1):.
    for (const bool asciiOnly : {false, true}) {
        how.asciiOnly = asciiOnly;
        text =
            std::string(form == RegFileForm::Unicode ? kUnicodeHeader : kRegedit4Header) + "\n\n";
        status = exportTree(hive, *key, path, shown, how, text, problem);
        if (!problem.empty()) {
            if (how.codePage != kUtf8CodePage)
                problem += " (export without /regedit4, or set CHROMASET_CODEPAGE)";
            return tool.error("Cannot export: " + problem + ".");
        }
        if (status != kRegSuccess)
            return tool.failure(status, root, "Unable to find the specified registry key.");
        if (how.codePage == kUtf8CodePage) {
            bytes = encodeRegFile(text, form);
            break;
        }
        if (!encodeInCodePage(text, how.codePage, bytes))
            return tool.error("Cannot export: the text cannot be written in code page " +
                              std::to_string(how.codePage) + ".");
        if (bytes == text || !isUtf8(bytes)) break;
        if (asciiOnly)
            return tool.error("Cannot export: the names in code page " +
                              std::to_string(how.codePage) +
                              " would read back as UTF-8 (export without /regedit4).");
    }
    if (access(file.c_str(), F_OK) == 0 &&
        !tool.confirm(force, "File " + file + " already exists. Overwrite it (Yes/No)?",
                      "The file exists; add /y to overwrite it without asking"))
        return 1;
    std::string reason;
    if (!writeWhole(file, bytes, reason))
        return tool.error("Cannot write " + file + ": " + reason + ".");
    return tool.success();
}

}  // namespace chromaset
