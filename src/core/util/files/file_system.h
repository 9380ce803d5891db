// SPDX-License-Identifier: MIT
// The one way from the installer's logic to the disk. Every file-system call of the core goes
// through this interface; the platform implements it (POSIX in src/platform/files), and tests
// hand in an in-memory one that can make chosen calls fail.
//
// Paths are absolute texts whose levels the platform's separator divides. Every level resolves
// without regard to letter case when its exact spelling does not exist (a unique match, else
// the first in byte order); names are compared by foldedName. Names starting with "." are
// hidden; entries that are neither regular files nor folders (once links are followed) are
// system entries. Links are followed for reading; a destination is always made as a new entry,
// never written through a link. All members may be called from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/util/text/path_text.h"

namespace chromaset {

// What tells one state of a file from another: which file it is, its size and the times of
// its last change of content and of status.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

struct NewFileCopy {
    uint64_t bytes = 0;  // the bytes copied
    FileStamp source;    // the source as it was opened
};

// How far replaceFile flushes before it returns.
enum class FlushMode {
    none,               // rename only: a failure keeps the old copy, a power cut may not
    fileData,           // the new file's data reaches the disk before the rename
    fileDataAndFolder,  // and the folder's entry list after it
};

// A folder directly in another, and whether this process may enter it.
struct FolderEntry {
    std::string name;
    bool enterable = false;
};

// What an entry is, links followed.
enum class EntryKind { missing, file, folder, other };

// A lock held in a folder for as long as this object lives (or the process does).
class FolderLock {
  public:
    virtual ~FolderLock() = default;
    // Adds one line to the lock file, for whoever looks at what a run left (a staging name
    // and the final name it stands for).
    virtual void record(std::string_view line) { (void)line; }
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // --- Names and paths ---

    // The name folded for comparison without regard to case: two names are the same entry
    // exactly when their folds are equal.
    virtual std::string foldedName(std::string_view name) const = 0;
    // The path as it exists after case-insensitive resolution of every level; levels that do
    // not exist are kept as written.
    virtual std::string resolvePath(const std::string& path) const = 0;

    // --- Looking (paths resolved first) ---

    // What `path` names (resolved), links followed.
    virtual EntryKind kindOf(const std::string& path) const = 0;
    // True when something (a dangling link too) carries the resolved name.
    virtual bool entryExists(const std::string& path) const = 0;
    // True when `path` names a folder this process may enter.
    virtual bool canEnterFolder(const std::string& path) const = 0;
    // Every name directly in `folder`, hidden ones included, less "." and ".."; in byte
    // order. Empty when the folder cannot be listed.
    virtual std::vector<std::string> listNames(const std::string& folder) const = 0;
    // The plain files directly in `folder` (no hidden or system entries, no folders), in byte
    // order. Empty when the folder cannot be listed.
    virtual std::vector<std::string> listFiles(const std::string& folder) const = 0;
    // The folders directly in `folder`, hidden ones included, in byte order.
    virtual std::vector<std::string> listFolders(const std::string& folder) const = 0;
    // The folders listFolders gives, each with canEnterFolder's answer for `folder` joined
    // to its name, learnt from the listing itself where the platform can: one question for
    // thousands of folders instead of one each. (This default asks canEnterFolder for each.)
    virtual std::vector<FolderEntry> listFoldersToEnter(const std::string& folder) const {
        std::vector<FolderEntry> entries;
        const bool joined = !folder.empty() && folder.back() != kPathSeparator;
        for (std::string& name : listFolders(folder)) {
            const bool enterable =
                canEnterFolder(joined ? folder + kPathSeparator + name : folder + name);
            entries.push_back({std::move(name), enterable});
        }
        return entries;
    }
    // Size in bytes of a file (0 when it cannot be read or is no file).
    virtual uint64_t fileSize(const std::string& path) const = 0;
    // The stamp of the file `path` names (links followed; the path is used as it is).
    virtual std::error_code stampOfFile(const std::string& path, FileStamp& stamp) const = 0;
    // The whole content of a file, or nothing when it cannot be read.
    virtual std::optional<std::string> readFile(const std::string& path) const = 0;
    // The first `maxBytes` bytes of a file at most (resolved, links followed), or nothing when
    // it cannot be read; `complete` tells whether that is all of it. No more than about
    // `maxBytes` is ever held, however large the file. (This default, for test doubles, reads
    // the whole file first.)
    virtual std::optional<std::string> readFileHead(const std::string& path, size_t maxBytes,
                                                    bool& complete) const {
        std::optional<std::string> content = readFile(path);
        complete = !content || content->size() <= maxBytes;
        if (!complete) content->resize(maxBytes);
        return content;
    }

    // --- Making and removing (paths used as they are, unless said otherwise) ---

    // Creates the one folder `path` (its parent must exist). A folder whose name differs only
    // in case is reused: nothing is created and no error given. `created` tells whether a new
    // folder was made; `actual` is the folder's path as it now exists.
    virtual std::error_code createFolder(const std::string& path, bool& created,
                                         std::string& actual) = 0;
    // Copies the regular file `source` into the new file `destination` (which must not exist;
    // never written through a link), keeping the permission bits. With `flush` the data
    // reaches the disk before it returns. A failed copy leaves no destination file. Both paths
    // are used as they are (already resolved).
    virtual std::error_code copyToNewFile(const std::string& source, const std::string& destination,
                                          bool flush, NewFileCopy& copied) = 0;
    // Replaces `destination` with a copy of `source`: written to a hidden temporary file
    // beside it, flushed as `flush` says, then renamed over the old file (a link there is
    // replaced, its target untouched), so a failure leaves the old copy whole. Read-only old
    // copies are replaced too. Both paths are used as they are (already resolved).
    virtual std::error_code replaceFile(const std::string& source, const std::string& destination,
                                        FlushMode flush) = 0;
    // Renames `from` to `to`, replacing a file there (used as they are).
    virtual std::error_code rename(const std::string& from, const std::string& to) = 0;
    // Renames a complete folder to its final name; fails with file_exists (and changes
    // nothing) when something carries that name already.
    virtual std::error_code renameNoReplace(const std::string& from, const std::string& to) = 0;
    // Removes one entry that is not a folder (a read-only file too; a link, not its target);
    // a folder is refused with is_a_directory.
    virtual std::error_code removeFile(const std::string& path) = 0;
    // Removes a folder (resolved first) with everything in it; true when nothing of it is left.
    virtual bool removeTree(const std::string& folder) = 0;

    // --- Durability and space ---

    // Flushes the file system that holds `path`.
    virtual std::error_code syncFileSystemOf(const std::string& path) = 0;
    // Flushes a folder's entry list (after renames into it).
    virtual std::error_code syncFolder(const std::string& folder) = 0;
    // An identity of the file system that holds `path`, to flush each one once; 0 when
    // unknown.
    virtual uint64_t fileSystemIdOf(const std::string& path) const = 0;
    // Bytes free for an unprivileged writer on the file system that holds `path` (or its
    // nearest existing parent); false when that cannot be learnt.
    virtual bool freeSpaceOf(const std::string& path, uint64_t& bytes) const = 0;

    // --- Staging of several runs side by side ---

    // A tag that no other run, living or dead, uses.
    virtual std::string newRunTag() = 0;
    // Creates the lock file `lockName` in `folder` and holds it; the file goes when the lock
    // is released. Nothing (and `error` set) when it cannot be made.
    virtual std::unique_ptr<FolderLock> acquireFolderLock(const std::string& folder,
                                                          const std::string& lockName,
                                                          std::error_code& error) = 0;
    // True when no live run holds the lock file `lockName` in `folder` (or it is missing).
    virtual bool lockOwnerGone(const std::string& folder, const std::string& lockName) const = 0;
    // Removes a lock file (or a half-made one) that no live run holds; true when it went.
    virtual bool removeUnheldLock(const std::string& lockPath) = 0;
    // True when `name` in `folder` is a temporary file that replaceFile made and that no live
    // process writes any more: what a run killed while it replaced a file left behind.
    virtual bool isAbandonedTemporary(const std::string& folder, const std::string& name) const {
        (void)folder;
        (void)name;
        return false;
    }
};

}  // namespace chromaset
