// SPDX-License-Identifier: MIT
// The file system of a dry run: every question goes to the real one, every change is refused
// (read-only file system) and logged. A dry run reports its plan instead of carrying it out,
// so nothing should ever ask for a change; this layer makes sure that none is made if
// something does.
#pragma once

#include "core/util/files/file_system.h"

namespace chromaset {

// Wraps another file system so that the same installer logic can run against it unchanged.
// Questions are forwarded inline with arguments and answers unaltered, the changing operations are
// defined out of line and fail, and the two flushes succeed without doing anything. A refused
// change has no effect on later questions: after a refused createFolder, canEnterFolder still
// answers from the real disk.
class ReadOnlyFileSystem : public FileSystem {
  public:
    // Keeps a reference and takes no ownership, so `real` must outlive this object.
    explicit ReadOnlyFileSystem(FileSystem& real) : real_(real) {}

    std::string foldedName(std::string_view name) const override { return real_.foldedName(name); }
    std::string resolvePath(const std::string& path) const override {
        return real_.resolvePath(path);
    }
    EntryKind kindOf(const std::string& path) const override { return real_.kindOf(path); }
    bool entryExists(const std::string& path) const override { return real_.entryExists(path); }
    bool canEnterFolder(const std::string& path) const override {
        return real_.canEnterFolder(path);
    }
    std::vector<std::string> listNames(const std::string& folder) const override {
        return real_.listNames(folder);
    }
    std::vector<std::string> listFiles(const std::string& folder) const override {
        return real_.listFiles(folder);
    }
    std::vector<std::string> listFolders(const std::string& folder) const override {
        return real_.listFolders(folder);
    }
    // Forwarded although the base has a default: that one would ask canEnterFolder for each folder
    // and lose any quicker way the wrapped file system has.
    std::vector<FolderEntry> listFoldersToEnter(const std::string& folder) const override {
        return real_.listFoldersToEnter(folder);
    }
    uint64_t fileSize(const std::string& path) const override { return real_.fileSize(path); }
    std::error_code stampOfFile(const std::string& path, FileStamp& stamp) const override {
        return real_.stampOfFile(path, stamp);
    }
    std::optional<std::string> readFile(const std::string& path) const override {
        return real_.readFile(path);
    }
    // The base default reads the whole file before cutting it; forwarding keeps the wrapped file
    // system's own bound on memory.
    std::optional<std::string> readFileHead(const std::string& path, size_t maxBytes,
                                            bool& complete) const override {
        return real_.readFileHead(path, maxBytes, complete);
    }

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

    // Flushes report success instead of a refusal: no change gets through this layer, so it has
    // nothing to flush, and a refusal would log an error.
    std::error_code syncFileSystemOf(const std::string& /*path*/) override { return {}; }
    std::error_code syncFolder(const std::string& /*folder*/) override { return {}; }
    uint64_t fileSystemIdOf(const std::string& path) const override {
        return real_.fileSystemIdOf(path);
    }
    bool freeSpaceOf(const std::string& path, uint64_t& bytes) const override {
        return real_.freeSpaceOf(path, bytes);
    }

    std::string newRunTag() override { return real_.newRunTag(); }
    std::unique_ptr<FolderLock> acquireFolderLock(const std::string& folder,
                                                  const std::string& lockName,
                                                  std::error_code& error) override;
    bool lockOwnerGone(const std::string& folder, const std::string& lockName) const override {
        return real_.lockOwnerGone(folder, lockName);
    }
    bool removeUnheldLock(const std::string& lockPath) override;
    // Without this override the base default would answer false for every name, and leftovers the
    // real file system recognizes would go unnoticed.
    bool isAbandonedTemporary(const std::string& folder, const std::string& name) const override {
        return real_.isAbandonedTemporary(folder, name);
    }

  private:
    // Not a const reference, because newRunTag is a non-const member and is forwarded too.
    FileSystem& real_;
};

}  // namespace chromaset
