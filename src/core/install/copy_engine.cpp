// SPDX-License-Identifier: MIT
#include "core/install/copy_engine.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/install/answering_wait.h"
#include "core/install/back_to_selection.h"
#include "core/install/copy_messages.h"
#include "core/install/dead_run_leftovers.h"
#include "core/install/dry_run.h"
#include "core/install/progress.h"
#include "core/install/staged_folder_copy.h"
#include "core/startup/end_with_failure.h"
#include "core/util/files/disk_util.h"
#include "core/util/text/event_log.h"

namespace chromaset {
namespace {

std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == kPathSeparator) path.pop_back();
    return path;
}

// The names in destination folders as the copy first met them, letter case folded, so that
// each item's existence test does not search a whole folder for another spelling. Only a name
// found here, or a name this run has completed, is looked up on disk.
class DestinationNames {
  public:
    explicit DestinationNames(const FileSystem& files) : files_(files) {}
    // True when `folderExists(destination)` might answer 1.
    bool mayHold(const std::string& destination) {
        const std::string path = withoutTrailingSeparators(destination);
        const std::string parent = parentFolderOf(path);
        auto [it, fresh] = folders_.try_emplace(parent);
        if (fresh) {
            for (const std::string& name : files_.listNames(parent)) {
                it->second.insert(files_.foldedName(name));
            }
        }
        return it->second.count(files_.foldedName(fileNameOfPath(path))) != 0;
    }
    bool installed(const std::string& destination) {
        return mayHold(destination) && folderExists(files_, destination) == 1;
    }
    // True when something that is not a folder (a file, a link to one, a dangling link)
    // carries the name.
    bool takenByNonFolder(const std::string& destination) {
        if (!mayHold(destination)) return false;
        const std::string path = withoutTrailingSeparators(destination);
        return files_.entryExists(path) && files_.kindOf(path) != EntryKind::folder;
    }

  private:
    const FileSystem& files_;
    std::map<std::string, std::set<std::string>> folders_;
};

struct CopyTotals {
    int32_t files = 0;
    uint64_t bytes = 0;  // as the destination will hold them, in whole blocks
};

uint64_t inWholeBlocks(uint64_t size) {
    constexpr uint64_t kBlock = 4096;
    return (size + kBlock - 1) / kBlock * kBlock;
}

// `countBytes` false: the files count for the bar, but their bytes are counted already.
void addFiles(const FileSystem& files, CopyTotals& totals, const std::string& folder,
              bool countBytes) {
    // An empty path names no folder (it is what a name refused as outside input leaves).
    if (folder.empty()) return;
    const std::string resolved = ensureTrailingSeparator(files.resolvePath(folder));
    const std::vector<std::string> names = files.listFiles(resolved);
    for (const std::string& name : names) {
        if (countBytes) totals.bytes += inWholeBlocks(files.fileSize(resolved + name));
    }
    totals.files += static_cast<int32_t>(names.size());
}

// The bar counts an item's files each time the plan names it; the free space it needs counts
// each destination folder and file once, as the size label does, since a folder or PPD file
// that several sets share is copied once.
CopyTotals countFiles(const FileSystem& files, CopyPlan& plan) {
    CopyTotals totals;
    DestinationNames present(files);
    std::set<std::string> counted;  // destinations whose bytes are counted, folded
    const auto firstTime = [&](const std::string& destination) {
        return counted.insert(files.foldedName(withoutTrailingSeparators(destination))).second;
    };
    // Whether each single file named (a PPD file that many sets share) is there, by its
    // source and destination texts: it is looked for once.
    std::map<std::string, bool> singleFiles;
    plan.restart();
    while (std::optional<CopyItem> item = plan.next()) {
        if (item->kind == CopyItem::Kind::singleFile) {
            auto [known, fresh] = singleFiles.try_emplace(item->source + '\n' + item->destination);
            if (fresh) {
                known->second = fileExists(files, item->source) == 1;
                if (known->second && firstTime(ensureTrailingSeparator(item->destination) +
                                               fileNameOfPath(item->source))) {
                    totals.bytes += inWholeBlocks(files.fileSize(files.resolvePath(item->source)));
                }
            }
            if (known->second) totals.files += 1;
            continue;
        }
        if (item->kind == CopyItem::Kind::newFolder && present.installed(item->destination)) {
            continue;
        }
        addFiles(files, totals, item->source,
                 item->kind != CopyItem::Kind::newFolder || firstTime(item->destination));
    }
    return totals;
}

// The copy of a plan. Planning runs ahead of what the user sees: it decides which folders are
// copied, opens their staging folders and queues their files on the copy threads, at most
// `aheadFiles` files or about `aheadBytes` bytes ahead. The user's side then takes each file
// in plan order: it waits for that file's copy, processes pending events and advances the
// progress, exactly as a copy file by file would. A folder is complete only once that side
// has passed its last file; at any end before that, it goes.
class PlanCopy {
  public:
    PlanCopy(const CopyRun& run, CopyPlan& plan, const StagingTuning& tuning)
        : run_(run),
          files_(run.services.fileSystem),
          plan_(plan),
          tuning_(tuning),
          copier_(run.services.fileSystem, run.services.machine, backgroundCommit()),
          workers_(run.services.fileSystem, copyThreadCount(tuning, run.services.machine)),
          present_(run.services.fileSystem) {}

    StepEnd run() {
        const StepEnd end = copyAll();
        if (goesOn(end)) return end;
        // A confirmed cancel or a failure: the copies under way end, what is complete takes
        // its final name, the folders being filled go. The windows are gone; a slow
        // destination is named in the log when this takes long.
        const auto start = std::chrono::steady_clock::now();
        workers_.stop();
        copier_.finishAtEnd();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (took >= std::chrono::seconds(2)) {
            logEvent("cleanup",
                     "ending the copies under way and putting the staging "
                     "folders away took " +
                         std::to_string(took.count()) + " ms: the destination " +
                         run_.destination.root + " is slow to write");
        }
        return end;
    }

  private:
    // The copy itself; anything but Continue ends it where it is, and run() cleans up.
    StepEnd copyAll() {
        plan_.restart();
        for (;;) {
            planAhead();
            // An end confirmed while planning takes effect here, between two files.
            if (const StepEnd end = wait_.passOnEnd(); !goesOn(end)) return end;
            if (queue_.empty()) break;
            if (queue_.front().guess && !confirmGuess()) continue;
            if (queue_.front().foundInstalled) {
                logSkipped(queue_.front().finalFolder, "installed already");
            }
            if (queue_.front().nothing) {
                queue_.pop_front();
                continue;
            }
            if (queue_.front().deferred) {
                CopyItem item = std::move(*queue_.front().deferred);
                queue_.pop_front();
                planItem(std::move(item));
                continue;
            }
            // The item stays at the queue's front while it is shown, so that planning ahead
            // goes on queuing its files.
            PlannedItem& front = queue_.front();
            StepEnd shown = StepEnd::Continue;
            if (front.installed) {
                advancePastInstalled(front);
            } else if (front.kind == CopyItem::Kind::newFolder) {
                shown = showFolder(front);
            } else if (front.kind == CopyItem::Kind::singleFile) {
                shown = copySingleFile(front);
            } else {
                shown = copyReplacedFiles(front);
            }
            if (!goesOn(shown)) return shown;
            queue_.pop_front();
        }
        workers_.stop();
        // The last sync can take a while after large files: the windows answer meanwhile.
        if (StagingResult result = wait_.run([this] { return copier_.commit(); })) {
            if (const StepEnd end = wait_.passOnEnd(); !goesOn(end)) return end;
            return fail(commitFailureMessage(result));
        }
        if (const StepEnd end = wait_.passOnEnd(); !goesOn(end)) return end;
        wait_.run([this] { copier_.finishAtEnd(); });
        return wait_.passOnEnd();
    }

    struct PlannedItem {
        CopyItem::Kind kind = CopyItem::Kind::newFolder;
        std::string announcement;
        std::string labelPrefix;
        std::string sourceText;   // as the plan gives it
        std::string finalFolder;  // as the plan gives it
        std::string source;       // resolved, with a trailing separator
        std::string destination;  // finalFolder with a trailing separator, for messages
        std::vector<std::string> files;
        StagedFolderCopy::FolderId id = 0;
        StagingResult beginFailure;
        std::vector<size_t> tickets;  // of the files queued so far
        // A new folder found installed whose turn only advances the bar.
        bool installed = false;
        // An item planned only when its turn comes, because planning it would already make
        // something the user could see (the folders above it).
        std::optional<CopyItem> deferred;
        // Planned from a look ahead into a plan that may change: the item as it was then,
        // to be compared with what the plan gives at its turn.
        std::optional<CopyItem> guess;
        // Its turn does nothing (a folder installed already, mentioned again).
        bool nothing = false;
        // A new folder found installed before this run: its turn says it was left alone.
        bool foundInstalled = false;
    };

    static bool sameItem(const CopyItem& a, const CopyItem& b) {
        return a.kind == b.kind && a.source == b.source && a.destination == b.destination &&
               a.announcement == b.announcement && a.labelPrefix == b.labelPrefix &&
               a.advanceWhenInstalled == b.advanceWhenInstalled;
    }

    // At a guessed item's turn: the plan gives its item now. True when it is the one
    // guessed; otherwise every guess goes with what was copied for it, and the item the plan
    // gave is planned in its place.
    bool confirmGuess() {
        std::optional<CopyItem> actual = plan_.next();
        if (actual && sameItem(*actual, *queue_.front().guess)) {
            queue_.front().guess.reset();
            return true;
        }
        dropGuesses();
        plan_.endLookAhead();
        // The items taken after the guesses are guesses too.
        itemsToPlan_.clear();
        if (actual) {
            planItem(std::move(*actual));
        } else {
            planDone_ = true;
        }
        return false;
    }

    // The queue holds guesses only (they follow every item taken for real): their copies are
    // waited for and passed over, their staging folders removed.
    void dropGuesses() {
        for (PlannedItem& item : queue_) {
            for (size_t ticket : item.tickets) workers_.take(ticket);
            if (item.kind == CopyItem::Kind::newFolder && !item.installed && !item.nothing &&
                !item.deferred && !item.beginFailure) {
                copier_.abandonFolder(item.id);
            }
        }
        queue_.clear();
    }

    static StagingLimits backgroundCommit() {
        StagingLimits limits;
        limits.commitInBackground = true;
        return limits;
    }

    // Plans items and queues files until the window is full or the plan is done. Nothing is
    // planned past a folder that cannot be begun: the run ends there. The files of the folder
    // planned last are queued at once; new items only once the window is half empty (or
    // nothing is planned), a batch of them in one job: handing each folder to a thread of its
    // own costs more than planning it.
    void planAhead() {
        for (;;) {
            // Once the user has confirmed an end, nothing more is planned: it only waits.
            if (wait_.endSeen()) return;
            queueFilesOfLast();
            if (!queue_.empty()) {
                if (!windowHalfEmpty() || !mayPlanPastLast()) return;
            }
            takeItemsFromPlan();
            if (itemsToPlan_.empty()) return;
            wait_.run([this] { planTakenItems(); });
        }
    }

    bool windowOpen() const {
        return workers_.untaken() < std::max<size_t>(tuning_.aheadFiles, 1) &&
               workers_.bytesAhead() < std::max<uint64_t>(tuning_.aheadBytes, 1);
    }
    // Half empty is open too.
    bool windowHalfEmpty() const {
        return workers_.untaken() <= tuning_.aheadFiles / 2 &&
               workers_.bytesAhead() <= tuning_.aheadBytes / 2;
    }
    // False when the item planned last is to be planned at its turn, or cannot be begun and
    // ends the run there, or still has files to queue.
    bool mayPlanPastLast() const {
        const PlannedItem& last = queue_.back();
        if (last.deferred) return false;
        if (last.kind != CopyItem::Kind::newFolder) return true;
        if (last.beginFailure) return last.files.empty();
        return last.tickets.size() == last.files.size();
    }
    // Queues the files of the folder planned last while the window has room.
    void queueFilesOfLast() {
        if (queue_.empty()) return;
        PlannedItem& last = queue_.back();
        if (last.deferred || last.kind != CopyItem::Kind::newFolder || last.beginFailure) return;
        while (last.tickets.size() < last.files.size() && windowOpen()) {
            const std::string& file = last.files[last.tickets.size()];
            last.tickets.push_back(
                workers_.submit(last.source + file, copier_.stagingPathOf(last.id, file)));
        }
    }

    // The plan is asked on this thread (a plan may show a warning); a batch of its items is
    // then planned on the disk in one job. A plan that may still change is asked for its
    // next item only when the user's side reaches it; until then its look ahead is copied as
    // a guess.
    void takeItemsFromPlan() {
        constexpr size_t kBatch = 32;
        while (itemsToPlan_.size() < kBatch) {
            const bool first = queue_.empty() && itemsToPlan_.empty();
            if (!first && plan_.choiceMayChange()) {
                std::optional<CopyItem> guess = plan_.lookAhead();
                if (!guess) return;
                itemsToPlan_.push_back({std::move(*guess), true});
                continue;
            }
            if (planDone_) return;
            std::optional<CopyItem> item = plan_.next();
            if (!item) {
                planDone_ = true;
                return;
            }
            itemsToPlan_.push_back({std::move(*item), false});
        }
    }

    // On the planning job's thread: plans the items taken, in order, queuing each folder's
    // files, until the window is full. It reads nothing the windows' handlers change.
    void planTakenItems() {
        workers_.deferWakes();
        planTakenItemsInOrder();
        workers_.wakeForQueued();
    }
    void planTakenItemsInOrder() {
        while (!itemsToPlan_.empty()) {
            if (!queue_.empty()) {
                queueFilesOfLast();
                if (!windowOpen() || !mayPlanPastLast()) return;
            }
            ItemToPlan next = std::move(itemsToPlan_.front());
            itemsToPlan_.pop_front();
            planItemOnDisk(std::move(next.item), next.guessed);
        }
        queueFilesOfLast();
    }

    // `guessed`: the item comes from a look ahead; it then always takes one place in the
    // queue, so that each guess meets its own next() at its turn. Planning waits on the
    // destination (its folders and staging folders are made here): it runs on a thread of its
    // own while the windows answer. It reads nothing the windows' handlers change.
    void planItem(CopyItem item, bool guessed = false) {
        wait_.run([&] { planItemOnDisk(std::move(item), guessed); });
    }

    void planItemOnDisk(CopyItem item, bool guessed) {
        PlannedItem planned;
        if (guessed) planned.guess = item;
        if (item.kind == CopyItem::Kind::newFolder) {
            const std::string parent = parentFolderOf(withoutTrailingSeparators(item.destination));
            // A parent prepared before existed then; one gone since fails the folder's begin.
            const bool parentExists =
                preparedParents_.count(parent) != 0 || folderExists(files_, parent) == 1;
            // Beginning a folder makes the folders above it; ahead of its turn that waits.
            if (!parentExists && !queue_.empty()) {
                planned.deferred = std::move(item);
                queue_.push_back(std::move(planned));
                return;
            }
            if (parentExists && preparedParents_.insert(parent).second) {
                copier_.prepareFolder(parent);
            }
        }
        planned.kind = item.kind;
        planned.announcement = std::move(item.announcement);
        planned.labelPrefix = std::move(item.labelPrefix);
        planned.sourceText = item.source;
        planned.finalFolder = item.destination;
        if (item.kind != CopyItem::Kind::newFolder) {
            queue_.push_back(std::move(planned));
            return;
        }
        const std::string& finalFolder = planned.finalFolder;
        // A folder this run completes exists for a second mention, even while it waits.
        if (copier_.isClaimed(finalFolder) || present_.installed(finalFolder)) {
            planned.foundInstalled = !copier_.isClaimed(finalFolder);
            if (item.advanceWhenInstalled) {
                planned.installed = true;
            } else {
                planned.nothing = true;
            }
            if (item.advanceWhenInstalled || guessed) {
                queue_.push_back(std::move(planned));
            } else if (planned.foundInstalled) {
                logSkipped(finalFolder, "installed already");
            }
            return;
        }
        planned.destination = ensureTrailingSeparator(finalFolder);
        if (present_.takenByNonFolder(finalFolder)) {
            // Nothing is staged for it: its turn ends the run with the name in the message.
            planned.beginFailure = {std::make_error_code(std::errc::file_exists),
                                    files_.resolvePath(withoutTrailingSeparators(finalFolder)),
                                    true};
            queue_.push_back(std::move(planned));
            return;
        }
        // The source folder is resolved once; its files' names are then exact.
        planned.source =
            ensureTrailingSeparator(files_.resolvePath(ensureTrailingSeparator(item.source)));
        if (!item.source.empty()) planned.files = files_.listFiles(planned.source);
        planned.beginFailure = copier_.beginFolder(finalFolder, planned.id);
        queue_.push_back(std::move(planned));
    }

    // The user's side of one new folder.
    StepEnd showFolder(PlannedItem& folder) {
        run_.services.ui.setProgressLabel(folder.announcement);
        if (folder.beginFailure) {
            if (folder.beginFailure.nameTaken) {
                return fail(commitFailureMessage(folder.beginFailure));
            }
            if (folder.files.empty()) {
                logEvent("skip", folder.finalFolder + ": " + folder.beginFailure.error.message());
                return StepEnd::Continue;
            }
            return fail(folderFailureMessage(folder.finalFolder, folder.beginFailure));
        }
        completedFiles_[files_.foldedName(folder.finalFolder)] =
            static_cast<int32_t>(folder.files.size());
        if (folder.files.empty()) {
            if (StagingResult result = finishOnDisk(folder.id)) {
                if (const StepEnd end = wait_.passOnEnd(); !goesOn(end)) return end;
                return fail(commitFailureMessage(result));
            }
            return wait_.passOnEnd();
        }
        for (size_t index = 0; index < folder.files.size(); ++index) {
            if (index == folder.tickets.size()) planAhead();
            const std::string& file = folder.files[index];
            const std::string source = folder.source + file;
            const StagedFileCopy copy = takeCopy(folder, index);
            if (copy.error) {
                if (wait_.endSeen()) {
                    // A confirmed cancel came first, as the user saw it; the run ends as one.
                    logEvent("error",
                             fileFailureMessage(source, folder.destination + file, copy.error));
                    return wait_.passOnEnd();
                }
                if (copy.error != std::errc::file_exists) {
                    return fail(fileFailureMessage(source, folder.destination + file, copy.error));
                }
                logEvent("skip", source + " differs only in letter case from a file before it");
            } else {
                copier_.fileStaged(folder.id, source, file, copy.copied.bytes);
            }
            // The last file completes the folder: it is complete even if the run ends now.
            if (index + 1 == folder.files.size()) {
                if (StagingResult result = finishOnDisk(folder.id)) {
                    if (const StepEnd end = wait_.passOnEnd(); !goesOn(end)) return end;
                    return fail(commitFailureMessage(result));
                }
            }
            if (const StepEnd end = wait_.passOnEnd(); !goesOn(end)) return end;
            if (const StepEnd end = run_.services.ui.processPendingEvents(); !goesOn(end))
                return end;
            const std::string label = folder.labelPrefix + file;
            advanceProgress(run_.services.ui, run_.record.progress, 1, &label);
            planAhead();
        }
        return StepEnd::Continue;
    }

    // A folder's completion: the copier commits in the background, so this only books it
    // and hands a full batch to its commit thread.
    StagingResult finishOnDisk(StagedFolderCopy::FolderId id) { return copier_.finishFolder(id); }

    // The copy of a file as of its turn. A source that changed or went since its copy was
    // made is copied again now; a copy that failed is tried once more now, with everything
    // after it undone, so that it meets the disk as a copy file by file would.
    StagedFileCopy takeCopy(const PlannedItem& folder, size_t index) {
        const std::string& file = folder.files[index];
        const std::string source = folder.source + file;
        const std::string target = copier_.stagingPathOf(folder.id, file);
        // The windows answer while a large file is copied; take() then no longer waits.
        wait_.until([&](std::chrono::milliseconds wait) {
            return workers_.ready(folder.tickets[index], wait);
        });
        StagedFileCopy copy = workers_.take(folder.tickets[index]);
        if (!copy.error) {
            FileStamp now;
            if (!files_.stampOfFile(source, now) && now == copy.copied.source) return copy;
            files_.removeFile(target);
            copy = copyAgain(source, target);
            if (!copy.error || copy.error == std::errc::file_exists) return copy;
        }
        workers_.rewind();
        copy = copyAgain(source, target);
        workers_.resume();
        return copy;
    }

    // A copy made again on the spot, on a thread of its own so that the windows answer while
    // a large file is copied.
    StagedFileCopy copyAgain(const std::string& source, const std::string& target) {
        return wait_.run([&] {
            StagedFileCopy copy;
            copy.error = files_.copyToNewFile(source, target, false, copy.copied);
            return copy;
        });
    }

    // The files of a folder, each replacing its old copy at the next commit.
    StepEnd copyReplacedFiles(const PlannedItem& item) {
        if (folderExists(files_, item.sourceText) != 1) return StepEnd::Continue;
        run_.services.ui.setProgressLabel(item.announcement);
        // A folder that cannot be made fails no run by itself (a source without files needs
        // none), but it is why the first file then fails.
        const std::error_code folderError = createFolders(files_, item.finalFolder);
        const std::string destination =
            ensureTrailingSeparator(files_.resolvePath(item.finalFolder));
        const std::string sourceDir = ensureTrailingSeparator(files_.resolvePath(item.sourceText));
        for (const std::string& file : files_.listFiles(sourceDir)) {
            const std::string source = sourceDir + file;
            const std::string target = destination + file;
            if (StagingResult result =
                    wait_.run([&] { return copier_.stageFileReplacement(source, target); })) {
                result.error = reasonOfCopyFailure(files_, destination, folderError, result.error);
                if (const StepEnd end = wait_.passOnEnd(); !goesOn(end)) return end;
                return fail(result.path == source
                                ? fileFailureMessage(source, destination + file, result.error)
                                : commitFailureMessage(result));
            }
            if (const StepEnd end = wait_.passOnEnd(); !goesOn(end)) return end;
            if (const StepEnd end = run_.services.ui.processPendingEvents(); !goesOn(end))
                return end;
            const std::string label = item.labelPrefix + file;
            advanceProgress(run_.services.ui, run_.record.progress, 1, &label);
        }
        return StepEnd::Continue;
    }

    // An installed folder's turn: the bar advances by the files it holds now. One this run
    // completed may still wait in staging for its final name; its files count then.
    void advancePastInstalled(const PlannedItem& item) {
        int32_t count = 0;
        if (folderExists(files_, item.finalFolder) == 1) {
            const std::string folder =
                ensureTrailingSeparator(files_.resolvePath(item.finalFolder));
            count = static_cast<int32_t>(files_.listFiles(folder).size());
        } else if (auto it = completedFiles_.find(files_.foldedName(item.finalFolder));
                   it != completedFiles_.end()) {
            count = it->second;
        }
        advanceProgress(run_.services.ui, run_.record.progress, count, &item.announcement);
    }

    // One file over its old copy; a failure leaves the old copy whole and is logged with its
    // reason, then passed over. A file this run copied into the same folder already (the
    // PPD file that many sets share) is not copied again: its turn shows its label and
    // advances the bar.
    StepEnd copySingleFile(const PlannedItem& item) {
        // The texts as the plan gives them, folded: the same texts name the same file. The
        // same texts as given are folded once.
        const std::string givenKey = item.sourceText + '\n' + item.finalFolder;
        auto known = foldedSingleFileKeys_.find(givenKey);
        if (known == foldedSingleFileKeys_.end()) {
            known = foldedSingleFileKeys_
                        .emplace(givenKey,
                                 files_.foldedName(item.sourceText) + '\n' +
                                     files_.foldedName(withoutTrailingSeparators(item.finalFolder)))
                        .first;
        }
        const std::string& copyKey = known->second;
        if (singleFilesCopied_.count(copyKey) != 0) {
            run_.services.ui.setProgressLabel(item.announcement);
            if (const StepEnd end = run_.services.ui.processPendingEvents(); !goesOn(end))
                return end;
            advanceProgress(run_.services.ui, run_.record.progress, 1, nullptr);
            return StepEnd::Continue;
        }
        if (fileExists(files_, item.sourceText) != 1) return StepEnd::Continue;
        run_.services.ui.setProgressLabel(item.announcement);
        std::error_code folderError;
        if (folderExists(files_, item.finalFolder) == 0) {
            folderError = createFolders(files_, item.finalFolder);
        }
        bool copied = false;
        if (std::error_code error =
                copyFileIntoFolder(files_, item.sourceText, item.finalFolder, copied)) {
            const std::string target =
                ensureTrailingSeparator(item.finalFolder) + fileNameOfPath(item.sourceText);
            logEvent("skip", fileFailureMessage(item.sourceText, target,
                                                reasonOfCopyFailure(files_, item.finalFolder,
                                                                    folderError, error)));
        }
        if (copied) singleFilesCopied_.insert(copyKey);
        if (const StepEnd end = run_.services.ui.processPendingEvents(); !goesOn(end)) return end;
        advanceProgress(run_.services.ui, run_.record.progress, 1, nullptr);
        return StepEnd::Continue;
    }

    // The one way out of a failed copy: the copies under way end, the folders being filled
    // go, the completed ones are put in place, and the run ends with "2" and the message.
    StepEnd fail(const std::string& message) {
        workers_.stop();
        copier_.finishAtEnd();
        return endWithFailure(run_.services, run_.record, message);
    }

    CopyRun run_;
    FileSystem& files_;
    CopyPlan& plan_;
    const StagingTuning& tuning_;
    StagedFolderCopy copier_;
    StagingWorkers workers_;
    DestinationNames present_;
    AnsweringWait wait_{run_.services.ui};
    std::set<std::string> preparedParents_;
    // The files of each folder this run completed, by its path folded.
    std::map<std::string, int32_t> completedFiles_;
    // The single files this run copied: source and destination folder, folded.
    std::set<std::string> singleFilesCopied_;
    std::map<std::string, std::string> foldedSingleFileKeys_;  // texts as given: folded
    std::deque<PlannedItem> queue_;
    // Items taken from the plan and not planned yet.
    struct ItemToPlan {
        CopyItem item;
        bool guessed = false;
    };
    std::deque<ItemToPlan> itemsToPlan_;
    bool planDone_ = false;
};

// The folders the plan's items write into: beside each new folder, and each folder of
// replaced files.
std::set<std::string> foldersWrittenBy(const FileSystem& files, CopyPlan& plan) {
    std::set<std::string> folders;
    // Items name few folders, each many times: each text is resolved once.
    std::set<std::string> seen;
    plan.restart();
    while (std::optional<CopyItem> item = plan.next()) {
        const std::string destination = withoutTrailingSeparators(item->destination);
        if (destination.empty()) continue;
        std::string folder =
            item->kind == CopyItem::Kind::newFolder ? parentFolderOf(destination) : destination;
        if (seen.insert(folder).second) folders.insert(files.resolvePath(folder));
    }
    return folders;
}

}  // namespace

StepEnd runCopyPlan(const CopyRun& run, CopyPlan& plan, const StagingTuning& tuning,
                    bool ofSelection) {
    // What dead runs left where this run writes would otherwise count as used space. The
    // sweep and the free-space query wait on the destination: the windows answer meanwhile
    // (a main window's Cancel takes effect once they are done).
    AnsweringWait wait(run.services.ui);
    const std::set<std::string> written = foldersWrittenBy(run.services.fileSystem, plan);
    wait.run([&] {
        removeDeadRunLeftovers(run.services, run.given, run.destination, run.record);
        for (const std::string& folder : written)
            removeDeadRunLeftovers(run.services, run.given, run.record, folder);
    });
    if (const StepEnd end = wait.passOnEnd(); !goesOn(end)) return end;
    const CopyTotals totals = countFiles(run.services.fileSystem, plan);
    // A dry run reports the plan instead of copying it, after the same checks.
    if (run.given.dryRun) return planCopy(run, plan, totals.bytes);
    if (totals.files == 0) return StepEnd::Continue;

    uint64_t freeBytes = 0;
    const bool freeKnown = wait.run(
        [&] { return run.services.fileSystem.freeSpaceOf(run.destination.root, freeBytes); });
    if (const StepEnd end = wait.passOnEnd(); !goesOn(end)) return end;
    run.record.summary.space(totals.bytes,
                             freeKnown ? std::optional<uint64_t>(freeBytes) : std::nullopt);
    if (!freeKnown) {
        logEvent("warning", "the free space of " + run.destination.root + " cannot be learnt");
    } else if (freeBytes < totals.bytes) {
        const FixedNumberFormat english(",", ".");
        const std::string message = freeSpaceMessage(
            run.destination.root, totals.bytes, freeBytes, run.record.filesCopied > 0,
            run.language.numberFormat ? *run.language.numberFormat : english,
            [&](std::string_view pattern) { return run.services.ui.translatedPattern(pattern); });
        if (ofSelection) return refuseSelectionThatDoesNotFit(run.services, run.record, message);
        return endWithFailure(run.services, run.record, message);
    }

    if (const StepEnd end = openProgressWindow(run.services.ui, run.record.progress, totals.files);
        !goesOn(end))
        return end;
    if (const StepEnd end = PlanCopy(run, plan, tuning).run(); !goesOn(end)) return end;
    closeProgressWindow(run.services.ui, run.record.progress);
    return StepEnd::Continue;
}

}  // namespace chromaset
