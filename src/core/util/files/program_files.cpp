// SPDX-License-Identifier: MIT
#include "core/util/files/disk_util.h"
#include "core/util/registry/registry_util.h"

namespace chromaset {

// Looks up ProgramFilesDir in the given hive on each call, caching nothing, and adds a separator
// so names can be appended.
std::string getProgramFilesFolder(RegistryHive& localMachine) {
    return ensureTrailingSeparator(readRegValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                                localMachine, "ProgramFilesDir"));
}

}  // namespace chromaset
