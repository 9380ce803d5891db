// SPDX-License-Identifier: MIT
// A file system held in memory, for tests of the core without a disk: it resolves names
// without regard to case as the real one does, records what it was asked to make, and makes
// chosen calls fail, so that error paths can be tested that a real disk shows only with root
// or not at all (a failing flush, a rename that fails, no free space).
//
// It can lose power as a disk does: attached to a PowerLine, it counts its operations, and
// durableImage() gives what a power cut would leave: every write, create, rename and removal
// that no sync made durable is dropped. syncFileSystemOf makes everything durable; syncFolder
// a folder's entry list; a flushed copy (copyToNewFile with flush, replaceFile with
// FlushMode::fileData) its data. A file whose entry survives but whose data was never made
// durable comes back empty, as on a journaling file system.
//
// Its case fold covers ASCII and the Latin-1 letters (enough for tests; the product's fold is
// ICU's). Paths are absolute, "/" separated; empty and "." levels are passed over. A name
// longer than 255 bytes is refused (filename_too_long), as disk file systems refuse it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/util/files/file_system.h"
#include "power_line.h"

namespace chromaset::test {

class MemoryFileSystem : public FileSystem {
  public:
    // The calls a failure can be set for.
    enum class Call {
        createFolder,    // the folder's path
        copy,            // copyToNewFile and replaceFile: the source's or the destination's path
        rename,          // rename and renameNoReplace: either path
        removeFile,      // the path
        syncFileSystem,  // the path given
        syncFolder,      // the folder
        lock,            // the folder
    };

    MemoryFileSystem();
    ~MemoryFileSystem() override;

    // --- Setting up ---

    // Creates a file (and the folders above it) with `content`.
    void addFile(const std::string& path, const std::string& content, uint32_t mode = 0644);
    // Creates a folder and the folders above it.
    void addFolder(const std::string& path);
    // Makes the folder one this process may not enter (nor list), as a folder without the
    // search right for its user is; it still exists.
    void forbidEntry(const std::string& folder);
    // Makes `call` fail with `error` whenever a path it is given contains `pathPart`.
    void failWhen(Call call, const std::string& pathPart, std::errc error);
    // The free space freeSpaceOf reports; nothing makes it unknown.
    void setFreeSpace(std::optional<uint64_t> bytes);
    // Counts every change and sync from now on on `line` (which must outlive this).
    void attach(PowerLine& line);

    // --- Looking from the test ---

    // The content of a file as written, or nothing when there is no such file (exact names).
    std::optional<std::string> contentOf(const std::string& path) const;
    // Every entry below `folder`, relative, folders ending in "/", in byte order.
    std::vector<std::string> entriesBelow(const std::string& folder) const;
    // What was made, one line per call that changed something: "folder PATH", "file PATH",
    // "rename FROM -> TO", "remove PATH".
    std::vector<std::string> made() const;
    // What the disk would hold after a power cut now: a new file system of only what was made
    // durable. What was set up by addFile and addFolder is durable.
    std::unique_ptr<MemoryFileSystem> durableImage() const;

    // --- FileSystem ---

    std::string foldedName(std::string_view name) const override;
    std::string resolvePath(const std::string& path) const override;
    EntryKind kindOf(const std::string& path) const override;
    bool entryExists(const std::string& path) const override;
    bool canEnterFolder(const std::string& path) const override;
    std::vector<std::string> listNames(const std::string& folder) const override;
    std::vector<std::string> listFiles(const std::string& folder) const override;
    std::vector<std::string> listFolders(const std::string& folder) const override;
    uint64_t fileSize(const std::string& path) const override;
    std::error_code stampOfFile(const std::string& path, FileStamp& stamp) const override;
    std::optional<std::string> readFile(const std::string& path) const override;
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

  private:
    struct Node;
    class Lock;

    // The node of an exact (resolved) path; nullptr when missing.
    Node* find(const std::string& path) const;
    std::string resolveLocked(const std::string& path) const;
    std::error_code failure(Call call, const std::string& path) const;
    std::error_code makeFile(const std::string& path, std::string content, uint32_t mode,
                             bool durableData);
    std::error_code takeOut(const std::string& path, std::shared_ptr<Node>& node);
    // One change or sync, counted on the power line (before the lock is taken).
    void operation() const;
    void releaseLock(const std::string& path);
    void appendLine(const std::string& path, std::string_view line);

    mutable std::mutex mutex_;
    std::shared_ptr<Node> root_;
    PowerLine* powerLine_ = nullptr;
    std::map<std::pair<Call, std::string>, std::errc> failures_;
    std::optional<uint64_t> freeSpace_ = uint64_t{1} << 40;
    std::vector<std::string> made_;
    std::set<std::string> heldLocks_;
    uint64_t nextId_ = 1;
    uint64_t nextTag_ = 1;
};

}  // namespace chromaset::test
