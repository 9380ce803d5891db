// SPDX-License-Identifier: MIT
#include "platform/files/posix_file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/posix_paths.h"

namespace chromaset {
namespace {

// Carries out the file-system interface by handing calls to the functions of chromaset::posix,
// most of them with their arguments untouched. kindOf and canEnterFolder share statResolved, which
// tries the path as written before its resolved spelling; entryExists follows the same order with
// lstat. The two reads and createFolder resolve letter case here before they go to the disk.
// removeFile and the renames act on the exact spelling they are given.
std::error_code lastError() {
    // errno lasts only until the next call that sets it, so this is called directly after the
    // failure. The generic category lets callers compare the result with std::errc values.
    return {errno, std::generic_category()};
}

// The path as written answers first: an entry that stat reaches exists as written, and
// resolving it would only find it again. Only a path stat cannot reach is resolved (another
// letter case, or a dangling link).
bool statResolved(const std::string& path, struct stat& st, std::string& resolved) {
    if (::stat(path.c_str(), &st) == 0) {
        resolved = path;
        return true;
    }
    // With "/data/foo" on disk, "/data/Foo" fails the first stat, resolves to "/data/foo" and is
    // tried again. A dangling link resolves to itself, since resolvePath looks with lstat, so the
    // comparison ends there without a second stat.
    resolved = posix::resolvePath(path);
    return resolved != path && ::stat(resolved.c_str(), &st) == 0;
}

}  // namespace

std::string PosixFileSystem::foldedName(std::string_view name) const {
    return posix::foldedName(name);
}

std::string PosixFileSystem::resolvePath(const std::string& path) const {
    return posix::resolvePath(path);
}

EntryKind PosixFileSystem::kindOf(const std::string& path) const {
    struct stat st;
    std::string resolved;
    // stat follows links: a link to a folder is a folder here, and a dangling link is missing
    // although entryExists finds it.
    if (!statResolved(path, st, resolved)) return EntryKind::missing;
    if (S_ISREG(st.st_mode)) return EntryKind::file;
    if (S_ISDIR(st.st_mode)) return EntryKind::folder;
    return EntryKind::other;
}

bool PosixFileSystem::entryExists(const std::string& path) const {
    if (posix::entryExists(path)) return true;
    const std::string resolved = posix::resolvePath(path);
    return resolved != path && posix::entryExists(resolved);
}

bool PosixFileSystem::canEnterFolder(const std::string& path) const {
    struct stat st;
    std::string resolved;
    // The order matters: `st` and `resolved` hold an answer only once statResolved has succeeded.
    // access must get the resolved spelling, because `path` itself may exist only in another
    // letter case.
    return statResolved(path, st, resolved) && S_ISDIR(st.st_mode) &&
           ::access(resolved.c_str(), X_OK) == 0;
}

std::vector<std::string> PosixFileSystem::listNames(const std::string& folder) const {
    return posix::listNames(folder);
}

std::vector<std::string> PosixFileSystem::listFiles(const std::string& folder) const {
    return posix::listFiles(folder);
}

std::vector<FolderEntry> PosixFileSystem::listFoldersToEnter(const std::string& folder) const {
    return posix::listFoldersToEnter(folder);
}

std::vector<std::string> PosixFileSystem::listFolders(const std::string& folder) const {
    return posix::listFolders(folder);
}

uint64_t PosixFileSystem::fileSize(const std::string& path) const {
    return posix::fileSize(path);
}

std::error_code PosixFileSystem::stampOfFile(const std::string& path, FileStamp& stamp) const {
    return posix::stampOfFile(path, stamp);
}

std::optional<std::string> PosixFileSystem::readFile(const std::string& path) const {
    // Levels that match nothing stay as written in the resolved path, so the read is still tried
    // under that name.
    return posix::readFile(posix::resolvePath(path));
}

std::optional<std::string> PosixFileSystem::readFileHead(const std::string& path, size_t maxBytes,
                                                         bool& complete) const {
    return posix::readFile(posix::resolvePath(path), maxBytes, complete);
}

std::error_code PosixFileSystem::createFolder(const std::string& path, bool& created,
                                              std::string& actual) {
    // Set before any return, so that it is true only when the mkdir below made the folder.
    created = false;
    // Without the trimming, "/a/b/" would split into the parent "/a/b" and an empty name. A lone
    // "/" is kept.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::string parent = posix::resolvePath(posix::folderPart(trimmed));
    // For a bare name find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
    // name; its parent is then "." and `actual` becomes "./name".
    const std::string name = trimmed.substr(trimmed.find_last_of('/') + 1);
    actual = posix::joinPath(parent, name);
    if (posix::entryExists(actual)) return {};
    // With "/data/new" on disk, a request for "/Data/New" resolves the parent to "/data", misses
    // "/data/New" and finds "new" here: `actual` becomes "/data/new" and nothing is made.
    if (auto variant = posix::findCaseVariant(parent, name)) {
        actual = posix::joinPath(parent, *variant);
        return {};
    }
    // Makes one level only: a missing parent fails with ENOENT. The process's umask takes its bits
    // off 0777.
    if (::mkdir(actual.c_str(), 0777) != 0) {
        // Made meanwhile by someone else: it is there all the same.
        if (errno == EEXIST) return {};
        return lastError();
    }
    created = true;
    return {};
}

std::error_code PosixFileSystem::copyToNewFile(const std::string& source,
                                               const std::string& destination, bool flush,
                                               NewFileCopy& copied) {
    return posix::copyToNewFile(source, destination, flush, copied);
}

std::error_code PosixFileSystem::replaceFile(const std::string& source,
                                             const std::string& destination, FlushMode flush) {
    return posix::replaceFile(source, destination, flush);
}

std::error_code PosixFileSystem::rename(const std::string& from, const std::string& to) {
    // Goes to ::rename, which replaces an existing file at `to` in one step.
    return posix::renameReplacing(from, to);
}

std::error_code PosixFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    // The kernel checks that `to` is free and renames in one step, so no entry can appear between
    // the two; a taken name fails with EEXIST.
    return posix::renameNoReplace(from, to);
}

std::error_code PosixFileSystem::removeFile(const std::string& path) {
    struct stat st;
    // lstat looks at the entry itself, so a link to a folder passes the check below and unlink
    // removes the link, not the folder.
    if (::lstat(path.c_str(), &st) != 0) return lastError();
    // Refused here because systems differ in the error unlink gives for a folder (EISDIR or
    // EPERM).
    if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
    return ::unlink(path.c_str()) == 0 ? std::error_code() : lastError();
}

bool PosixFileSystem::removeTree(const std::string& folder) {
    return posix::removeTree(folder);
}

std::error_code PosixFileSystem::syncFileSystemOf(const std::string& path) {
    return posix::syncFileSystemOf(path);
}

std::error_code PosixFileSystem::syncFolder(const std::string& folder) {
    return posix::syncFolder(folder);
}

uint64_t PosixFileSystem::fileSystemIdOf(const std::string& path) const {
    return posix::fileSystemIdOf(path);
}

bool PosixFileSystem::freeSpaceOf(const std::string& path, uint64_t& bytes) const {
    return posix::freeSpaceOf(path, bytes);
}

std::string PosixFileSystem::newRunTag() {
    return posix::newRunTag();
}

std::unique_ptr<FolderLock> PosixFileSystem::acquireFolderLock(const std::string& folder,
                                                               const std::string& lockName,
                                                               std::error_code& error) {
    return posix::acquireLock(folder, lockName, error);
}

bool PosixFileSystem::lockOwnerGone(const std::string& folder, const std::string& lockName) const {
    return posix::lockOwnerGone(folder, lockName);
}

bool PosixFileSystem::removeUnheldLock(const std::string& lockPath) {
    return posix::removeUnheldLock(lockPath);
}

bool PosixFileSystem::isAbandonedTemporary(const std::string&, const std::string& name) const {
    // The name alone decides: it carries the id and start time of the process that made the file,
    // so the folder is not needed.
    return posix::isAbandonedReplacementTemporary(name);
}

}  // namespace chromaset
