// SPDX-License-Identifier: MIT
// The Windows file system behind the program's file-system interface: CreateFileW,
// FindFirstFileExW, GetDiskFreeSpaceExW, FlushFileBuffers and MoveFileExW, every path in the
// long form ("\\?\C:\...") so that no path is cut at 260 characters.
//
// The system resolves names without regard to case itself; resolvePath gives each level's
// spelling on the disk. Hidden and system are the real attributes (and, as on every platform
// of the program, a name that starts with "." counts as hidden). Entries this backend makes
// under a name that starts with "." (staging folders, temporary files, lock files) carry the
// hidden attribute, and lose it when they are renamed to their final name.
//
// A run's staging lock is a file that names its process and the process's start time: a dead
// run is found by its process (gone, or its id taken by a later process), not by a lock that
// Windows would hold open for a process that is gone.
#pragma once

#include "core/util/files/file_system.h"

namespace chromaset {

class Win32FileSystem : public FileSystem {
  public:
    std::string foldedName(std::string_view name) const override;
    std::string resolvePath(const std::string& path) const override;

    EntryKind kindOf(const std::string& path) const override;
    bool entryExists(const std::string& path) const override;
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

    std::error_code createFolder(const std::string& path, bool& created,
                                 std::string& actual) override;
    std::error_code copyToNewFile(const std::string& source, const std::string& destination,
                                  bool flush, NewFileCopy& copied) override;
    std::error_code replaceFile(const std::string& source, const std::string& destination,
                                FlushMode flush) override;
    std::error_code rename(const std::string& from, const std::string& to) override;
    std::error_code renameNoReplace(const std::string& from, const std::string& to) override;
    std::error_code removeFile(const std::string& path) override;
    bool removeTree(const std::string& folder) override;

    // Windows flushes a file's data with FlushFileBuffers and a rename with
    // MOVEFILE_WRITE_THROUGH; a volume can be flushed only by an administrator, so these two
    // try that and otherwise report success.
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
    bool isAbandonedTemporary(const std::string& folder, const std::string& name) const override;
};

// True when `path` is absolute for Windows: a drive letter, a colon and a separator.
bool isDrivePath(std::string_view path);

}  // namespace chromaset
