// SPDX-License-Identifier: MIT
#include "backends.h"
#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_machine.h"
#include "platform/registry/sqlite_hive.h"

namespace chromaset::conformance {

// Supplies the POSIX backends behind the suite's factory functions; the hive is a file inside the
// scratch folder, so it is removed together with that folder.
std::unique_ptr<FileSystem> makeFileSystem() {
    return std::make_unique<PosixFileSystem>();
}

std::unique_ptr<Machine> makeMachine() {
    return std::make_unique<PosixMachine>();
}

std::unique_ptr<RegistryHive> makeScratchHive(const Scratch& scratch) {
    return openSqliteHive(scratch / "hive.sqlite");
}

}  // namespace chromaset::conformance
