// SPDX-License-Identifier: MIT
#include "core/util/files/read_only_file_system.h"

#include "core/util/text/event_log.h"

namespace chromaset {
namespace {

// Turns each operation that would change the disk into a logged error. An override builds a phrase
// such as "remove /a/b", refuse puts the dry-run prefix before it, logs one event and returns
// read_only_file_system. The wrapped file system is never asked, so the answer is the same whether
// or not the paths exist.
std::error_code refuse(const std::string& what) {
    logEvent("error", "dry run: refused to " + what);
    return std::make_error_code(std::errc::read_only_file_system);
}

}  // namespace

std::error_code ReadOnlyFileSystem::createFolder(const std::string& path, bool& created,
                                                 std::string& actual) {
    // Both outputs are set despite the failure: no new folder, and the path as asked for. With /a
    // present and /a/b missing, createFolders("/a/b") gets here for each level, so two refusals
    // are logged.
    created = false;
    actual = path;
    return refuse("create " + path);
}

std::error_code ReadOnlyFileSystem::copyToNewFile(const std::string& source,
                                                  const std::string& destination, bool /*flush*/,
                                                  NewFileCopy& /*copied*/) {
    // The caller's NewFileCopy is left untouched.
    return refuse("copy " + source + " to " + destination);
}

std::error_code ReadOnlyFileSystem::replaceFile(const std::string& source,
                                                const std::string& destination,
                                                FlushMode /*flush*/) {
    return refuse("replace " + destination + " with " + source);
}

std::error_code ReadOnlyFileSystem::rename(const std::string& from, const std::string& to) {
    return refuse("rename " + from + " to " + to);
}

std::error_code ReadOnlyFileSystem::renameNoReplace(const std::string& from,
                                                    const std::string& to) {
    return refuse("rename " + from + " to " + to);
}

std::error_code ReadOnlyFileSystem::removeFile(const std::string& path) {
    return refuse("remove " + path);
}

bool ReadOnlyFileSystem::removeTree(const std::string& folder) {
    refuse("remove " + folder);
    // A bool carries no reason, so the log alone holds it.
    return false;
}

std::unique_ptr<FolderLock> ReadOnlyFileSystem::acquireFolderLock(const std::string& folder,
                                                                  const std::string& lockName,
                                                                  std::error_code& error) {
    error = refuse("create the lock " + lockName + " in " + folder);
    return nullptr;
}

bool ReadOnlyFileSystem::removeUnheldLock(const std::string& lockPath) {
    refuse("remove " + lockPath);
    return false;
}

}  // namespace chromaset
