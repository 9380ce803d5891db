// SPDX-License-Identifier: MIT
// Filling folders so that a folder carries its final name only when it is complete and on
// disk, at the speed of one flush per batch instead of one per file.
//
// Each folder is filled in a hidden staging folder beside its destination,
// ".chromaset-staging-<tag>-<n>" (short, so that a final name of any length the file system
// takes can be staged; the run's lock file records the final name). A completed folder waits in
// staging until the batch is committed: one syncfs per file system for all of them, then a rename
// of each to its final name (never over something that carries that name already: another run
// finished it first, and its copy stands), then a flush of the folders the renames went into. A
// batch is committed when it holds enough bytes or has waited long enough (if so asked, on a thread
// of its own while copying goes on), and whenever the caller says so (at the end, at a failure, at
// a cancel), then before the call returns. Single files are replaced the same way: copied to a
// hidden name beside the file, renamed over it when the batch is committed.
//
// Several folders may be open at once, so that their files can be copied ahead (by
// staging_workers.h) of the folder the user sees being filled; the calls on the copier
// itself all come from one thread.
//
// Staging entries of runs that died are removed when a folder is first met; those of live
// runs are told apart by their lock and left alone (dead_run_leftovers.h). A run holds, in
// every folder where it stages something, one lock file ".chromaset-staging-<tag>.lock" for
// as long as it lives; its staging entries there carry the same tag. The lock file exists
// before the first entry and goes after the last one.
//
// Every disk access goes through the FileSystem given; names are compared by its fold.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/util/files/file_system.h"
#include "core/util/machine.h"

namespace chromaset {

struct StagingLimits {
    uint64_t batchBytes = uint64_t{64} << 20;
    std::chrono::milliseconds batchTime{1000};
    size_t batchEntries = 4096;
    // A full batch is committed on the commit thread while the caller goes on; otherwise in
    // the call that completed it.
    bool commitInBackground = false;
};

// What went wrong, and with which path.
struct StagingResult {
    std::error_code error;
    std::string path;
    // Something that is not a folder (a file, a link that leads to none) carries the final
    // name `path` of a folder; `error` is then file_exists.
    bool nameTaken = false;
    explicit operator bool() const { return static_cast<bool>(error); }
};

class StagedFolderCopy {
  public:
    using FolderId = uint64_t;

    StagedFolderCopy(FileSystem& files, const Machine& machine, StagingLimits limits = {});
    StagedFolderCopy(const StagedFolderCopy&) = delete;
    StagedFolderCopy& operator=(const StagedFolderCopy&) = delete;
    // Waits for a commit under way, removes what is still in staging and releases the locks.
    ~StagedFolderCopy();

    // Removes the staging entries of dead runs directly in `folder` (once per folder).
    void prepareFolder(const std::string& folder);

    // True when the folder `finalFolder` is complete in staging, waiting for its rename, so
    // that it counts as existing.
    bool isPending(const std::string& finalFolder) const;
    // True when this copier completed the folder `finalFolder`: it waits in staging, carries
    // its final name, or met a folder of that name that another run completed first.
    bool isPlaced(const std::string& finalFolder) const;
    // True when the folder is placed or open (begun and neither finished nor abandoned).
    bool isClaimed(const std::string& finalFolder) const;

    // Starts the folder that will be named `finalFolder`: creates the folders above it and
    // its staging folder, and opens it as `id`. The paths given to addFile and
    // stageFileReplacement are used as they are: the caller resolves their folders once.
    StagingResult beginFolder(const std::string& finalFolder, FolderId& id);
    // The path under which the file `name` of the open folder `id` is copied.
    std::string stagingPathOf(FolderId id, const std::string& name) const;
    // Books a file that was copied to stagingPathOf(id, name): its bytes count towards the
    // batch, and the copy is logged.
    void fileStaged(FolderId id, const std::string& source, const std::string& name,
                    uint64_t bytes);
    // The open folder `id` is complete; the batch is committed when it is full. A failure
    // of an earlier commit on the commit thread is reported here.
    StagingResult finishFolder(FolderId id);
    // Removes the open folder `id` with what is in it.
    void abandonFolder(FolderId id);
    // Removes every open folder.
    void abandonOpenFolders();

    // The same for one folder at a time, the last one begun.
    StagingResult beginFolder(const std::string& finalFolder);
    // Copies `source` into the folder being filled as `name`. A name that differs only in
    // case from one copied before fails with file_exists.
    StagingResult addFile(const std::string& source, const std::string& name);
    StagingResult finishFolder();
    void abandonFolder();
    bool folderInProgress() const { return current_.has_value(); }

    // Copies `source` to a hidden name beside `destination` (whose folder exists), to
    // replace it at the next commit.
    StagingResult stageFileReplacement(const std::string& source, const std::string& destination);

    // Flushes and renames everything complete. The first failure is reported; the other
    // entries are still committed.
    StagingResult commit();
    // At an end between two files: the folder being filled goes, the complete ones are
    // committed, the locks are released. Failures are logged only.
    void finishAtEnd();

  private:
    struct Entry {
        std::string staging;  // the hidden name it is filled under
        std::string parent;   // the folder it is renamed in
        std::string name;     // its final name in `parent`
        bool isFolder = true;
    };

    StagingResult stagingNameIn(const std::string& parent, const std::string& name, bool folder,
                                std::string& staging);
    StagingResult commitIfFull();
    // Flushes and renames one batch; runs on either thread and touches no member but the
    // pending keys (under the lock).
    StagingResult commitBatch(std::vector<Entry> batch);
    // Waits until the commit thread is idle; its first failure since the last call.
    StagingResult waitForCommitThread();
    StagingResult takeCommitThreadFailure();
    void commitThreadLoop();
    void removeStale(const std::string& folder);
    std::string keyOfFinal(const std::string& finalFolder) const;
    // The folder's path folded as the file system compares names.
    std::string keyOf(const std::string& path) const;
    void removeEntry(const std::string& path);
    // Logs what became of a staging entry being removed (nothing when it was already gone).
    static void logRemoval(const std::string& path, std::error_code error);

    FileSystem& files_;
    const Machine& machine_;
    StagingLimits limits_;
    std::string tag_;
    uint64_t counter_ = 0;
    std::map<std::string, std::unique_ptr<FolderLock>> locks_;  // per folder with staging entries
    std::set<std::string> prepared_;
    // The parents of folders begun, by their text as given: resolved, as they exist.
    std::map<std::string, std::string> parentsMade_;
    std::map<FolderId, Entry> open_;
    std::set<std::string> openKeys_;
    FolderId nextId_ = 0;
    std::optional<FolderId> current_;
    std::vector<Entry> pending_;
    std::set<std::string> placedKeys_;
    uint64_t pendingBytes_ = 0;
    std::chrono::steady_clock::time_point batchStart_;

    // Shared with the commit thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;       // the commit thread: a batch was handed over, or stop
    std::condition_variable idle_;       // the copier: the handed batch is committed
    std::set<std::string> pendingKeys_;  // complete folders not renamed yet
    std::vector<Entry> handed_;          // the batch handed to the commit thread
    bool committing_ = false;            // a batch is handed over and not committed yet
    bool stopping_ = false;
    StagingResult commitFailure_;
    std::thread commitThread_;
};

}  // namespace chromaset
