// Filling folders so that a folder carries its final name only when it is complete and on
// disk, at the speed of one flush per batch instead of one per file.
//
// Each folder is filled in a hidden staging folder beside its destination,
// ".<name>.chromaset-staging-<tag>-<n>". A completed folder waits in staging until the batch
// is committed: one syncfs per file system for all of them, then a rename of each to its
// final name (never over something that carries that name already: another run finished it
// first, and its copy stands), then a flush of the folders the renames went into. A batch is
// committed when it holds enough bytes or has waited long enough, and whenever the caller
// says so (at the end, at a failure, at a cancel). Single files are replaced the same way:
// copied to a hidden name beside the file, renamed over it when the batch is committed.
//
// Staging entries of runs that died are removed when a folder is first met; those of live
// runs are told apart by their lock (staging_lock.h) and left alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/util/files/staging_lock.h"

namespace chromaset {

struct StagingLimits {
    uint64_t batchBytes = uint64_t{64} << 20;
    std::chrono::milliseconds batchTime{1000};
    size_t batchEntries = 4096;
};

// What went wrong, and with which path.
struct StagingResult {
    std::error_code error;
    std::string path;
    explicit operator bool() const { return static_cast<bool>(error); }
};

class StagedFolderCopy {
  public:
    explicit StagedFolderCopy(StagingLimits limits = {});
    StagedFolderCopy(const StagedFolderCopy&) = delete;
    StagedFolderCopy& operator=(const StagedFolderCopy&) = delete;
    // Removes what is still in staging, committed or not, and releases the locks.
    ~StagedFolderCopy();

    // Removes the staging entries of dead runs directly in `folder` (once per folder).
    void prepareFolder(const std::string& folder);

    // True when the folder `finalFolder` is complete in staging, waiting for its rename, so
    // that it counts as existing.
    bool isPending(const std::string& finalFolder) const;
    // True when this copier completed the folder `finalFolder`: it waits in staging, carries
    // its final name, or met a folder of that name that another run completed first.
    bool isPlaced(const std::string& finalFolder) const;

    // Starts the folder that will be named `finalFolder`: creates the folders above it and
    // its staging folder. The paths given to addFile and stageFileReplacement are used as
    // they are: the caller resolves their folders once.
    StagingResult beginFolder(const std::string& finalFolder);
    // Copies `source` into the folder being filled as `name`. A name that differs only in
    // case from one copied before fails with file_exists.
    StagingResult addFile(const std::string& source, const std::string& name);
    // The folder being filled is complete; the batch is committed when it is full.
    StagingResult finishFolder();
    // Removes the folder being filled.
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
    void removeStale(const std::string& folder);
    static std::string keyOf(const std::string& path);

  public:
    // Letter case folded for comparing names (ASCII letters only).
    static std::string foldedName(std::string name);

  private:
    StagingLimits limits_;
    std::string tag_;
    uint64_t counter_ = 0;
    std::map<std::string, StagingLock> locks_;  // per folder that holds staging entries
    std::set<std::string> prepared_;
    std::optional<Entry> current_;
    std::vector<Entry> pending_;
    std::set<std::string> pendingKeys_;
    std::set<std::string> placedKeys_;
    uint64_t pendingBytes_ = 0;
    std::chrono::steady_clock::time_point batchStart_;
};

}  // namespace chromaset
