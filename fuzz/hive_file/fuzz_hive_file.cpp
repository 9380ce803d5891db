// SPDX-License-Identifier: MIT
// libFuzzer target: the input is a hive file. The store opens it, walks every key it can
// reach (depth first, as the registry tool's query /s does), reads every value through
// RegistryUtil and writes one; nothing may crash, hang or leak, whatever the file holds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/util/registry/registry_util.h"
#include "platform/registry/sqlite_hive.h"

namespace {

const std::string& hiveFile() {
    static const std::string file = [] {
        static char folder[] = "/tmp/chromaset-fuzz-hive-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        std::atexit([] { rmdir(folder); });  // emptied after every input
        return std::string(folder) + "/hive.sqlite";
    }();
    return file;
}

void removeFiles(const std::string& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((file + suffix).c_str());
}

void walk(chromaset::RegistryHive& hive, const std::string& path, int depth, int& budget) {
    using namespace chromaset;
    std::unique_ptr<RegistryKey> key;
    if (--budget < 0 || hive.openKey(path, kKeyReadWriteAccess, key) != kRegSuccess) return;
    std::string name, data;
    uint32_t type = 0;
    for (uint32_t i = 0; i < 64 && key->enumValue(i, name, type, data) == kRegSuccess; ++i)
        readRegValue(path, hive, name);
    std::vector<std::string> subKeys;
    for (uint32_t i = 0; i < 64 && key->enumSubKey(i, name) == kRegSuccess; ++i)
        subKeys.push_back(name);
    // Recursion as deep as the tool's; the store refuses trees deeper than it allows.
    for (const std::string& sub : subKeys)
        walk(hive, path.empty() ? sub : path + "\\" + sub, depth + 1, budget);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& file = hiveFile();
    removeFiles(file);
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    {
        chromaset::setHiveMessagePrefix("");
        chromaset::SqliteHive hive(file);
        int budget = 2000;
        walk(hive, "", 0, budget);
        chromaset::writeRegValue("Software\\Fuzz", hive, "v", "1");
        chromaset::readRegValue("Software\\Fuzz", hive, "v");
        hive.deleteKeyTree("Software");
    }
    removeFiles(file);
    return 0;
}
