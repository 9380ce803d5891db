// SPDX-License-Identifier: MIT
#include "core/install/staged_folder_copy.h"

#include <utility>

#include "core/install/dead_run_leftovers.h"
#include "core/util/files/disk_util.h"
#include "core/util/text/event_log.h"
#include "core/util/text/path_text.h"

namespace chromaset {
namespace {

std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == kPathSeparator) path.pop_back();
    return path;
}

std::string joined(const std::string& folder, const std::string& name) {
    return ensureTrailingSeparator(folder) + name;
}

}  // namespace

StagedFolderCopy::StagedFolderCopy(FileSystem& files, const Machine& machine, StagingLimits limits)
    : files_(files),
      machine_(machine),
      limits_(limits),
      tag_(files.newRunTag()),
      batchStart_(std::chrono::steady_clock::now()) {
    // Started in the body, when the members the loop uses have been initialised.
    if (limits_.commitInBackground) commitThread_ = std::thread([this] { commitThreadLoop(); });
}

StagedFolderCopy::~StagedFolderCopy() {
    {
        std::unique_lock lock(mutex_);
        // The wait comes before stopping_ is set: the loop tests stopping_ first on waking, so a
        // batch handed over but not yet picked up would otherwise be dropped with its staging
        // entries left on disk.
        idle_.wait(lock, [&] { return !committing_; });
        stopping_ = true;
        wake_.notify_all();
    }
    if (commitThread_.joinable()) commitThread_.join();
    // What was not committed by now is removed, not installed; finishAtEnd() or commit() must run
    // first to keep it. The folder locks go last, once the staging entries they cover have been
    // dealt with.
    abandonOpenFolders();
    for (const Entry& entry : pending_) removeEntry(entry.staging);
    pending_.clear();
    locks_.clear();
}

void StagedFolderCopy::commitThreadLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || committing_; });
        if (stopping_) return;
        std::vector<Entry> batch;
        batch.swap(handed_);
        // The lock is released for the slow disk work, and must be, because commitBatch() takes
        // mutex_ itself at its end. committing_ stays true meanwhile, which keeps commitIfFull()
        // from handing over a second batch.
        lock.unlock();
        StagingResult result = commitBatch(std::move(batch));
        lock.lock();
        // Only the first failure is kept until somebody takes it. A StagingResult tests true when
        // it holds an error.
        if (result && !commitFailure_) commitFailure_ = result;
        committing_ = false;
        idle_.notify_all();
    }
}

StagingResult StagedFolderCopy::waitForCommitThread() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !committing_; });
    // Taking the failure empties it, so one failure is reported to one caller.
    return std::exchange(commitFailure_, {});
}

StagingResult StagedFolderCopy::takeCommitThreadFailure() {
    std::lock_guard lock(mutex_);
    return std::exchange(commitFailure_, {});
}

void StagedFolderCopy::removeEntry(const std::string& path) {
    // A folder is refused by removeFile and goes as a tree; a link goes as a link.
    std::error_code error = files_.removeFile(path);
    if (error == std::errc::is_a_directory) {
        error =
            files_.removeTree(path) ? std::error_code{} : std::make_error_code(std::errc::io_error);
    }
    logRemoval(path, error);
}

void StagedFolderCopy::logRemoval(const std::string& path, std::error_code error) {
    // An entry that is already gone needs no line in the log; a staging file whose copy never came
    // about is such a case.
    if (error == std::errc::no_such_file_or_directory) return;
    if (error) {
        logEvent("cleanup", path + " could not be removed: " + error.message());
    } else {
        logEvent("cleanup", "removed " + path);
    }
}

std::string StagedFolderCopy::keyOf(const std::string& path) const {
    // The fold leaves the separators as they are, so the whole path folds at once.
    return files_.foldedName(withoutTrailingSeparators(path));
}

void StagedFolderCopy::prepareFolder(const std::string& folder) {
    const std::string resolved = withoutTrailingSeparators(files_.resolvePath(folder));
    // The clean-up runs once per resolved folder, at its first use and before this run stages
    // anything in it.
    if (!prepared_.insert(resolved).second) return;
    removeStale(resolved);
}

void StagedFolderCopy::removeStale(const std::string& folder) {
    removeDeadRunLeftovers(files_, machine_, folder);
}

std::string StagedFolderCopy::keyOfFinal(const std::string& finalFolder) const {
    const std::string path = withoutTrailingSeparators(finalFolder);
    // Only the parent is resolved; the last name is taken as given and folded. beginFolder()
    // builds its keys from the same parts, so different spellings of one parent lead to the same
    // key.
    const std::string parent = files_.resolvePath(parentFolderOf(path));
    return keyOf(joined(parent, fileNameOfPath(path)));
}

bool StagedFolderCopy::isPending(const std::string& finalFolder) const {
    // The commit thread erases from pendingKeys_ at the end of a batch, hence the lock.
    // placedKeys_ and openKeys_ are not touched by that thread and are read without it.
    std::lock_guard lock(mutex_);
    if (pendingKeys_.empty()) return false;
    return pendingKeys_.count(keyOfFinal(finalFolder)) != 0;
}

bool StagedFolderCopy::isPlaced(const std::string& finalFolder) const {
    // A key enters placedKeys_ when its folder is finished, before the rename, and stays there
    // after the commit; isPending() tells whether the batch is still outstanding.
    if (placedKeys_.empty()) return false;
    return placedKeys_.count(keyOfFinal(finalFolder)) != 0;
}

bool StagedFolderCopy::isClaimed(const std::string& finalFolder) const {
    if (placedKeys_.empty() && openKeys_.empty()) return false;
    const std::string key = keyOfFinal(finalFolder);
    // Claimed covers a folder still being filled as well as one already finished, so the same
    // final folder is not begun twice by a caller that asks first.
    return placedKeys_.count(key) != 0 || openKeys_.count(key) != 0;
}

StagingResult StagedFolderCopy::stagingNameIn(const std::string& parent, const std::string& name,
                                              bool folder, std::string& staging) {
    // One lock per parent folder, taken before the first staging name there and kept for later
    // ones. It stays held until finishAtEnd() or the destructor, past the commits of single
    // batches.
    if (locks_.find(parent) == locks_.end()) {
        std::error_code error;
        std::unique_ptr<FolderLock> lock =
            files_.acquireFolderLock(parent, stagingLockName(tag_), error);
        if (!lock) return {error ? error : std::make_error_code(std::errc::io_error), parent};
        locks_.emplace(parent, std::move(lock));
    }
    FolderLock& lock = *locks_.find(parent)->second;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The staging name is short whatever the final name's length, so that every name the
        // file system takes can be staged; the lock file records what it stands for.
        const std::string entryName = stagingEntryName(tag_, counter_++);
        staging = joined(parent, entryName);
        // Recorded before the entry is created, so that no staging folder exists whose final name
        // the lock file does not tell.
        lock.record(entryName + "\t" + name);
        if (!folder) return {};  // the copy creates it exclusively
        bool created = false;
        std::string actual;
        if (std::error_code error = files_.createFolder(staging, created, actual)) {
            return {error, staging};
        }
        // Not created and no error means the name was taken already; the next turn tries the next
        // counter value. After 1000 such turns the caller gets file_exists.
        if (created) return {};
    }
    return {std::make_error_code(std::errc::file_exists), staging};
}

StagingResult StagedFolderCopy::beginFolder(const std::string& finalFolder) {
    // The calls without an id work on one current folder; beginning another throws away one that
    // was not finished.
    abandonFolder();
    FolderId id = 0;
    if (StagingResult result = beginFolder(finalFolder, id)) return result;
    current_ = id;
    return {};
}

StagingResult StagedFolderCopy::beginFolder(const std::string& finalFolder, FolderId& id) {
    const std::string path = withoutTrailingSeparators(finalFolder);
    const std::string parentText = parentFolderOf(path);
    // Thousands of folders go into one parent: it is made and resolved once. One that went
    // since is made again.
    auto known = parentsMade_.find(parentText);
    const bool wasKnown = known != parentsMade_.end();
    if (!wasKnown) {
        if (std::error_code error = createFolders(files_, parentText)) return {error, parentText};
        known = parentsMade_
                    .emplace(parentText, withoutTrailingSeparators(files_.resolvePath(parentText)))
                    .first;
    }
    const std::string parent = known->second;
    prepareFolder(parent);
    Entry entry;
    entry.parent = parent;
    entry.name = fileNameOfPath(path);
    if (StagingResult result = stagingNameIn(parent, entry.name, true, entry.staging)) {
        if (!wasKnown || result.error != std::errc::no_such_file_or_directory) return result;
        // The parent went with its lock file: both are made again.
        parentsMade_.erase(parentText);
        locks_.erase(parent);
        prepared_.erase(parent);
        return beginFolder(finalFolder, id);
    }
    id = nextId_++;
    openKeys_.insert(keyOf(joined(entry.parent, entry.name)));
    open_.emplace(id, std::move(entry));
    return {};
}

std::string StagedFolderCopy::stagingPathOf(FolderId id, const std::string& name) const {
    // An id that is not open gives an empty path; callers that copy into the result must hold an
    // open id.
    const auto it = open_.find(id);
    return it == open_.end() ? std::string() : joined(it->second.staging, name);
}

void StagedFolderCopy::fileStaged(FolderId id, const std::string& source, const std::string& name,
                                  uint64_t bytes) {
    const auto it = open_.find(id);
    if (it == open_.end()) return;
    // The caller has copied the file already; this does the accounting. The bytes count towards
    // the batch limit at once, even while the folder is still open, and the log names the final
    // path instead of the staging one.
    pendingBytes_ += bytes;
    const std::string folder = joined(it->second.parent, it->second.name);
    logFileCopied(source, joined(folder, name), FileCopyKind::intoNewFolder, bytes, folder);
}

StagingResult StagedFolderCopy::finishFolder(FolderId id) {
    const auto it = open_.find(id);
    if (it == open_.end()) return {};
    // The batch's time starts with its first entry, so an idle spell between batches does not
    // count.
    if (pending_.empty()) batchStart_ = std::chrono::steady_clock::now();
    // Worked out before the entry is moved into pending_, which would leave its strings unusable.
    const std::string key = keyOf(joined(it->second.parent, it->second.name));
    {
        std::lock_guard lock(mutex_);
        // Entered before commitIfFull() can hand the entry to the commit thread, which erases the
        // key when the batch is done. The other order could leave the folder pending for good.
        pendingKeys_.insert(key);
    }
    placedKeys_.insert(key);
    openKeys_.erase(key);
    pending_.push_back(std::move(it->second));
    open_.erase(it);
    return commitIfFull();
}

void StagedFolderCopy::abandonFolder(FolderId id) {
    const auto it = open_.find(id);
    if (it == open_.end()) return;
    // removeTree() only tells success or failure, so a failure is logged as a general I/O error.
    logRemoval(it->second.staging, files_.removeTree(it->second.staging)
                                       ? std::error_code{}
                                       : std::make_error_code(std::errc::io_error));
    // The claim goes with the folder, so the same final folder can be begun again.
    openKeys_.erase(keyOf(joined(it->second.parent, it->second.name)));
    open_.erase(it);
}

void StagedFolderCopy::abandonOpenFolders() {
    while (!open_.empty()) abandonFolder(open_.begin()->first);
    current_.reset();
}

StagingResult StagedFolderCopy::addFile(const std::string& source, const std::string& name) {
    // Without a current folder this is a caller's mistake and is reported as one, with nothing
    // copied. After a failed copy the folder stays open until it is finished or abandoned.
    if (!current_) return {std::make_error_code(std::errc::invalid_argument), source};
    NewFileCopy copied;
    if (std::error_code error =
            files_.copyToNewFile(source, stagingPathOf(*current_, name), false, copied)) {
        return {error, source};
    }
    fileStaged(*current_, source, name, copied.bytes);
    return {};
}

StagingResult StagedFolderCopy::finishFolder() {
    if (!current_) return {};
    const FolderId id = *current_;
    // Cleared first, so that no folder is current afterwards whatever the commit returns.
    current_.reset();
    return finishFolder(id);
}

void StagedFolderCopy::abandonFolder() {
    if (!current_) return;
    abandonFolder(*current_);
    current_.reset();
}

StagingResult StagedFolderCopy::stageFileReplacement(const std::string& source,
                                                     const std::string& destination) {
    // The destination is resolved whole here, while for a folder only its parent is. Unlike
    // beginFolder(), this does not create the parent.
    const std::string path = files_.resolvePath(destination);
    Entry entry;
    entry.parent = withoutTrailingSeparators(parentFolderOf(path));
    entry.name = fileNameOfPath(path);
    entry.isFolder = false;
    prepareFolder(entry.parent);
    if (StagingResult result = stagingNameIn(entry.parent, entry.name, false, entry.staging)) {
        return result;
    }
    // An old copy there is replaced, and the log says so: a PPD file replaced by every rerun
    // is no new installation.
    const bool replaces = files_.entryExists(path);
    NewFileCopy copied;
    if (std::error_code error = files_.copyToNewFile(source, entry.staging, false, copied)) {
        return {error, source};
    }
    pendingBytes_ += copied.bytes;
    logFileCopied(source, path, replaces ? FileCopyKind::replacement : FileCopyKind::newFile,
                  copied.bytes);
    if (pending_.empty()) batchStart_ = std::chrono::steady_clock::now();
    pending_.push_back(std::move(entry));
    return commitIfFull();
}

StagingResult StagedFolderCopy::commitIfFull() {
    // One limit reached is enough. They are tested only when an entry has just been added, so a
    // last partial batch waits for commit() however old it gets.
    const bool full = pendingBytes_ >= limits_.batchBytes ||
                      pending_.size() >= limits_.batchEntries ||
                      std::chrono::steady_clock::now() - batchStart_ >= limits_.batchTime;
    // Without the commit thread the batch is committed on the spot and its own failure returned.
    // With it, the failure returned is that of an earlier batch.
    if (!limits_.commitInBackground) return full ? commit() : StagingResult{};
    std::lock_guard lock(mutex_);
    StagingResult failure = std::exchange(commitFailure_, {});
    // A full batch goes to the commit thread when it is idle; while it is busy the batch
    // grows and goes next time.
    if (full && !committing_ && !failure) {
        // The thread emptied handed_ when it took the last batch, and it is idle now, so the swap
        // leaves pending_ empty. After a failure nothing is handed over; the entries wait for
        // commit() or removal.
        handed_.swap(pending_);
        pendingBytes_ = 0;
        committing_ = true;
        wake_.notify_all();
    }
    return failure;
}

StagingResult StagedFolderCopy::commit() {
    // Waiting first keeps two batches from being committed at the same time. The entries still
    // pending are committed even if the earlier batch failed, and the earlier failure is the one
    // returned.
    const StagingResult earlier = waitForCommitThread();
    std::vector<Entry> batch;
    batch.swap(pending_);
    pendingBytes_ = 0;
    const StagingResult now = commitBatch(std::move(batch));
    return earlier ? earlier : now;
}

// Runs on the commit thread or on the caller's. It works on its own batch and takes mutex_ only at
// the end, so it must be called without that lock held.
StagingResult StagedFolderCopy::commitBatch(std::vector<Entry> batch) {
    if (batch.empty()) return {};

    StagingResult first;
    // Everything staged reaches the disk before any of it carries a final name.
    std::set<uint64_t> flushed;
    for (const Entry& entry : batch) {
        const uint64_t id = files_.fileSystemIdOf(entry.parent);
        // One flush per file system is enough: three entries whose parents share the id 7 cause
        // one. An id of 0 is not remembered, so such a parent is flushed for each of its entries.
        if (id != 0 && !flushed.insert(id).second) continue;
        if (std::error_code error = files_.syncFileSystemOf(entry.parent)) {
            // With first set, the loop below renames nothing and removes the staging entries of
            // the whole batch.
            first = {error, entry.parent};
            break;
        }
    }
    std::set<std::string> renamedInto;
    std::map<std::string, std::set<std::string>> namesIn;  // each parent's names, case folded
    for (const Entry& entry : batch) {
        // After a failure the rest of the batch is dropped, but entries already renamed stay. If
        // the second of three fails, the first is installed and the other two are removed.
        if (first) {
            removeEntry(entry.staging);
            continue;
        }
        std::string target = joined(entry.parent, entry.name);
        if (entry.isFolder) {
            // Another run may have made the folder meanwhile, in another letter case; then the
            // rename meets that folder and leaves it alone.
            auto [names, fresh] = namesIn.try_emplace(entry.parent);
            if (fresh) {
                for (const std::string& name : files_.listNames(entry.parent)) {
                    names->second.insert(files_.foldedName(name));
                }
            }
            if (names->second.count(files_.foldedName(entry.name)) != 0) {
                target = files_.resolvePath(target);
            }
        }
        std::error_code error;
        if (entry.isFolder) {
            // A folder must not replace what is there, since it may be complete already; a file is
            // staged to replace the old copy, so its rename may.
            error = files_.renameNoReplace(entry.staging, target);
        } else {
            error = files_.rename(entry.staging, target);
        }
        if (!error) {
            renamedInto.insert(entry.parent);
            if (entry.isFolder) namesIn[entry.parent].insert(files_.foldedName(entry.name));
            if (entry.isFolder) logFolderInstalled(joined(entry.parent, entry.name));
            continue;
        }
        // A failed rename leaves the staging entry in place; it is removed whether the failure
        // counts or not.
        removeEntry(entry.staging);
        if (entry.isFolder &&
            (error == std::errc::file_exists || error == std::errc::directory_not_empty)) {
            // A folder there already is not a failure of this run: first stays empty, and the
            // batch goes on with its next entry.
            if (files_.kindOf(target) == EntryKind::folder) {
                logEvent("skip", target + " was completed by another run; its copy stands");
                continue;
            }
            // A file or a link that leads to no folder carries the name: the folder cannot be
            // installed, and that is a failure, not another run's success.
            if (!first) first = {error, target, true};
            continue;
        }
        if (!first) first = {error, target};
    }
    // Syncing the parent folders makes the new names themselves last. It is done even after a
    // failure, because entries renamed before it stay installed.
    for (const std::string& parent : renamedInto) {
        if (std::error_code error = files_.syncFolder(parent); error && !first) {
            first = {error, parent};
        }
    }
    // The keys go whatever became of the folders, and only after the syncs, so isPending() stays
    // true until the outcome is settled. The lock is needed as the other thread may be asking.
    std::lock_guard lock(mutex_);
    for (const Entry& entry : batch) {
        if (entry.isFolder) pendingKeys_.erase(keyOf(joined(entry.parent, entry.name)));
    }
    return first;
}

void StagedFolderCopy::finishAtEnd() {
    // Folders still being filled go first, because they are incomplete and must not reach their
    // final names.
    abandonOpenFolders();
    // The result is not returned; a failure shows only in the log. A caller that has to act on it
    // calls commit() before this.
    if (StagingResult result = commit()) {
        logEvent("error", result.path + ": " + result.error.message());
    }
    // Released last, as the commit still renames and removes staging entries in the locked
    // folders.
    locks_.clear();
}

}  // namespace chromaset
