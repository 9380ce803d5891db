// SPDX-License-Identifier: MIT
// The file system of a POSIX system, seen as a case-insensitive one: every level of a path
// resolves without regard to letter case when its exact spelling does not exist, and names
// are compared by the registry store's Unicode case fold.
#pragma once

#include "core/util/files/file_system.h"

namespace chromaset {

// Implements FileSystem on POSIX calls and keeps no data members of its own. Callers usually get a
// path's spelling on disk from resolvePath or from createFolder's `actual`; rename,
// renameNoReplace and removeFile need that spelling, as they do not look for another letter case.
// Failures come back as an error code, an empty optional, false or EntryKind::missing, depending
// on the method.
class PosixFileSystem : public FileSystem {
  public:
    std::string foldedName(std::string_view name) const override;
    // Levels that do not exist are kept as written: with only "/data" on disk, "/Data/x/y" gives
    // "/data/x/y". An empty path stays empty.
    std::string resolvePath(const std::string& path) const override;

    EntryKind kindOf(const std::string& path) const override;
    // Counts a dangling link, for which kindOf answers missing.
    bool entryExists(const std::string& path) const override;
    // Asks for search permission (X_OK), not for permission to list the folder.
    bool canEnterFolder(const std::string& path) const override;
    std::vector<std::string> listNames(const std::string& folder) const override;
    std::vector<std::string> listFiles(const std::string& folder) const override;
    std::vector<std::string> listFolders(const std::string& folder) const override;
    std::vector<FolderEntry> listFoldersToEnter(const std::string& folder) const override;
    uint64_t fileSize(const std::string& path) const override;
    std::error_code stampOfFile(const std::string& path, FileStamp& stamp) const override;
    std::optional<std::string> readFile(const std::string& path) const override;
    std::optional<std::string> readFileHead(const std::string& path, size_t maxBytes,
                                            bool& complete) const override;

    // `actual` receives the spelling on disk, which may differ from `path` in letter case;
    // `created` stays false when the entry was already there.
    std::error_code createFolder(const std::string& path, bool& created,
                                 std::string& actual) override;
    std::error_code copyToNewFile(const std::string& source, const std::string& destination,
                                  bool flush, NewFileCopy& copied) override;
    std::error_code replaceFile(const std::string& source, const std::string& destination,
                                FlushMode flush) override;
    std::error_code rename(const std::string& from, const std::string& to) override;
    std::error_code renameNoReplace(const std::string& from, const std::string& to) override;
    // Refuses a folder with is_a_directory; a link is removed itself, never its target.
    std::error_code removeFile(const std::string& path) override;
    bool removeTree(const std::string& folder) override;

    std::error_code syncFileSystemOf(const std::string& path) override;
    std::error_code syncFolder(const std::string& folder) override;
    uint64_t fileSystemIdOf(const std::string& path) const override;
    bool freeSpaceOf(const std::string& path, uint64_t& bytes) const override;

    std::string newRunTag() override;
    std::unique_ptr<FolderLock> acquireFolderLock(const std::string& folder,
                                                  const std::string& lockName,
                                                  std::error_code& error) override;
    bool lockOwnerGone(const std::string& folder, const std::string& lockName) const override;
    bool removeUnheldLock(const std::string& lockPath) override;
    // `folder` is ignored by this implementation.
    bool isAbandonedTemporary(const std::string& folder, const std::string& name) const override;
};

}  // namespace chromaset
