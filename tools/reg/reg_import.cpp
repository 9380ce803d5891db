// SPDX-License-Identifier: MIT
// import of chromaset-reg: a registry file into the hives, all of it or nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "reg_code_page.h"
#include "reg_commands.h"
#include "reg_file.h"

namespace chromaset {
namespace {

// Reads the whole file; refuses what is not a regular file (a folder, a device, a pipe that
// would block) and what is larger than kMaxRegFileBytes. Gives the reason when it fails.
bool readRegFile(const std::string& file, std::string& bytes, std::string& reason) {
    // Not blocking, so that opening a FIFO returns at once and is refused below.
#ifdef _WIN32
    // Windows opens in binary mode only when asked.
    const int fd = _wopen(std::filesystem::path(std::u8string(file.begin(), file.end())).c_str(),
                          _O_RDONLY | _O_BINARY);
#else
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
#endif
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
    if (!ok) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        ok = false;
    } else if (static_cast<uint64_t>(info.st_size) > kMaxRegFileBytes) {
        reason = "it has " + std::to_string(info.st_size) + " bytes, more than the " +
                 std::to_string(kMaxRegFileBytes >> 20) + " MiB a registry file may have";
        ok = false;
    }
    bytes.clear();
    char buffer[65536];
    while (ok) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reason = std::strerror(errno);
            ok = false;
        } else if (got == 0) {
            break;
        } else if (bytes.size() + static_cast<std::size_t>(got) > kMaxRegFileBytes) {
            reason = "it grew past the " + std::to_string(kMaxRegFileBytes >> 20) +
                     " MiB a registry file may have";
            ok = false;
        } else {
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(fd);
    return ok;
}

int32_t apply(ToolHive& hive, const RegFileOperation& op) {
    std::unique_ptr<RegistryKey> key;
    int32_t status = kRegSuccess;
    switch (op.kind) {
        case RegFileOperation::CreateKey:
            return hive.createKey(op.path, kKeyReadWriteAccess, key);
        case RegFileOperation::DeleteKey:
            status = hive.deleteKeyTree(op.path);
            return status == kRegNotFound ? kRegSuccess : status;
        case RegFileOperation::SetValue:
            status = hive.createKey(op.path, kKeyReadWriteAccess, key);
            return status == kRegSuccess ? key->setValue(op.name, op.type, op.data) : status;
        case RegFileOperation::DeleteValue:
            status = hive.openKey(op.path, kKeyReadWriteAccess, key);
            if (status == kRegSuccess) status = key->deleteValue(op.name);
            return status == kRegNotFound ? kRegSuccess : status;
    }
    return kRegInvalidParameter;
}

}  // namespace

int regImport(RegTool& tool, const std::string& file) {
    std::string bytes, reason;
    if (!readRegFile(file, bytes, reason))
        return tool.error("Cannot import " + file + ": " + reason + ".");
    std::vector<RegFileOperation> operations;
    std::string problem;
    if (!parseRegFile(bytes, operations, problem, regedit4CodePage()))
        return tool.error(file + " " + problem + ". Nothing was imported.");

    // One transaction in each hive the file touches. All operations are made first, then
    // both transactions write their pages to the hives' logs (where a full file system shows
    // itself while both can still be rolled back), and only then they commit: the machine
    // hive first, the user's second. A failure before the first commit changes neither hive.
    // What a kill can leave: killed before the first commit, neither hive has changed; killed
    // between the two commits (a moment with no work in it), the machine hive has the
    // file's changes and the user's hive has none of them.
    const RegRoot order[2] = {RegRoot::CurrentUser, RegRoot::LocalMachine};
    bool used[2] = {false, false};
    for (const RegFileOperation& op : operations) used[static_cast<int>(op.root)] = true;
    bool begun[2] = {false, false};
    int32_t status = kRegSuccess;
    RegRoot failedRoot = RegRoot::CurrentUser;
    int failedLine = 0;
    for (int r = 0; r < 2 && status == kRegSuccess; ++r)
        if (used[r]) {
            failedRoot = order[r];
            status = tool.hive(order[r]).begin();
            begun[r] = status == kRegSuccess;
        }
    for (const RegFileOperation& op : operations) {
        if (status != kRegSuccess) break;
        failedRoot = op.root;
        failedLine = op.line;
        status = apply(tool.hive(op.root), op);
    }
    if (status == kRegSuccess) failedLine = 0;
    for (int r = 0; r < 2 && status == kRegSuccess; ++r)
        if (begun[r]) {
            failedRoot = order[r];
            status = tool.hive(order[r]).prepareCommit();
        }
    bool machineCommitted = false;
    for (int r = 1; r >= 0 && status == kRegSuccess; --r)
        if (begun[r]) {
            failedRoot = order[r];
            status = tool.hive(order[r]).commit();
            begun[r] = false;
            if (status == kRegSuccess && order[r] == RegRoot::LocalMachine) machineCommitted = true;
        }
    if (status == kRegSuccess) return tool.success();
    for (int r = 0; r < 2; ++r)
        if (begun[r]) tool.hive(order[r]).rollback();
    std::string text = tool.statusText(status, failedRoot, "the key is missing.");
    if (text.empty()) text = "the registry file cannot be read.";
    if (failedLine > 0) text = "line " + std::to_string(failedLine) + ": " + text;
    if (machineCommitted)
        return tool.error(file + " " + text +
                          " Only the machine hive (HKEY_LOCAL_MACHINE) took the file's changes.");
    return tool.error(file + " " + text + " Nothing was imported.");
}

}  // namespace chromaset
