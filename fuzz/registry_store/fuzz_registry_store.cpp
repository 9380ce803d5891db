// SPDX-License-Identifier: MIT
// Imports a registry file into two new SQLite hives with chromaset-reg's import, as the tool
// does. What holds for every input: the import ends with 0 or 1; after a successful import
// the last value the file sets reads back with its type and bytes, and each hive's export is
// a registry file that reads again; after a failed one both hives hold nothing.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_services.h"
#include "reg_code_page.h"
#include "reg_commands.h"
#include "reg_file.h"

namespace {

using namespace chromaset;

void check(bool holds) {
    if (!holds) std::abort();
}

std::optional<bool> neverAsked(const std::string&) {
    return std::nullopt;
}

// The hive's whole content as a registry file; empty when it holds nothing.
std::string exported(RegTool& tool, RegRoot root, const std::string& file) {
    unlink(file.c_str());
    if (regExport(tool, root, std::string(longRootName(root)), file, true) != 0) return {};
    std::ifstream in(file, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<RegFileOperation> operations;
    std::string error;
    // Inputs that do not parse are the registry_import target's; here the store is the point.
    // Read as the import reads it: a REGEDIT4 file that is not UTF-8 in the tool's code page.
    if (!parseRegFile(bytes, operations, error, regedit4CodePage())) return 0;

    const std::string folder = fuzz::scratchFolder();
    const std::string file = folder + "import.reg";
    const std::string out = folder + "export.reg";
    for (const char* name : {"hkcu.sqlite", "hkcu.sqlite-wal", "hkcu.sqlite-shm", "hklm.sqlite",
                             "hklm.sqlite-wal", "hklm.sqlite-shm"}) {
        unlink((folder + name).c_str());
    }
    fuzz::writeScratchFile(file, bytes);

    std::ostringstream messages;
    int status = 0;
    {
        SqliteHive currentUser(folder + "hkcu.sqlite");
        SqliteHive localMachine(folder + "hklm.sqlite");
        RegTool tool{currentUser, localMachine, messages, messages, neverAsked};
        status = regImport(tool, file);
        check(status == 0 || status == 1);

        if (status == 0 && !operations.empty() &&
            operations.back().kind == RegFileOperation::SetValue) {
            const RegFileOperation& last = operations.back();
            std::unique_ptr<RegistryKey> key;
            check(tool.hive(last.root).openKey(last.path, kKeyReadWriteAccess, key) == kRegSuccess);
            uint32_t type = 0;
            std::string stored;
            check(key->queryValue(last.name, type, stored) == kRegSuccess);
            check(type == last.type && stored == last.data);
        }
        for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
            const std::string text = exported(tool, root, out);
            if (status != 0) {
                // Nothing was imported: the export holds the root key alone, if anything.
                std::vector<RegFileOperation> again;
                check(parseRegFile(text, again, error));
                for (const RegFileOperation& op : again) check(op.path.empty());
            } else if (!text.empty()) {
                std::vector<RegFileOperation> again;
                check(parseRegFile(text, again, error));
            }
        }
    }
    return 0;
}
