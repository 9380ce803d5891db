#include "core/install/copy_by_lists.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/install/copy_messages.h"
#include "core/install/progress.h"
#include "core/install/registry_list.h"
#include "core/install/staged_folder_copy.h"
#include "core/install/staging_workers.h"
#include "core/startup/end_with_failure.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/files/disk_util.h"
#include "core/util/files/new_file_copy.h"
#include "core/util/text/event_log.h"

namespace chromaset {
namespace {

// One of the two folder lists and where its folders come from and go to.
struct FolderList {
    std::string key;
    std::string label;
    std::string sourceDir;
    std::string destDir;
};

std::vector<FolderList> folderLists(const Session& session) {
    return {
        {layout::listKey(session.packageId, layout::kIccListName), "ICC", session.iccSourceDir,
         session.iccDestDir()},
        {layout::listKey(session.packageId, layout::kTrcListName), "TRC", session.densitySourceDir,
         session.densityDestDir()},
    };
}

// The names in a destination folder as the pass began, letter case folded, so that each
// item's existence test does not search the whole folder for another spelling. Only a name
// found here, a name this run has completed, or a name the snapshot cannot answer for (not
// plain ASCII, or more than one level) is looked up on disk.
class DestinationNames {
  public:
    explicit DestinationNames(const std::string& folder) {
        std::error_code error;
        const std::filesystem::path resolved = resolveExistingPath(folder);
        for (std::filesystem::directory_iterator it(resolved, error), end; !error && it != end;
             it.increment(error)) {
            names_.insert(StagedFolderCopy::foldedName(it->path().filename().string()));
        }
    }
    // True when `folderExists(destDir + name)` might answer 1.
    bool mayHold(const std::string& name) const {
        for (const char c : name) {
            if (static_cast<unsigned char>(c) >= 0x80 || c == kPathSeparator) return true;
        }
        return names_.count(StagedFolderCopy::foldedName(name)) != 0;
    }

  private:
    std::set<std::string> names_;
};

struct CopyTotals {
    int32_t files = 0;
    uint64_t bytes = 0;  // as the destination will hold them, in whole blocks
};

void addFiles(CopyTotals& totals, const std::string& folder,
              const std::vector<std::string>& files) {
    constexpr uint64_t kBlock = 4096;
    const std::string resolved = ensureTrailingBackslash(resolveExistingPath(folder));
    for (const std::string& file : files) {
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(resolved + file, error);
        if (error) continue;
        totals.bytes += (size + kBlock - 1) / kBlock * kBlock;
    }
    totals.files += static_cast<int32_t>(files.size());
}

CopyTotals countFiles(Session& session) {
    CopyTotals totals;
    for (const FolderList& list : folderLists(session)) {
        const DestinationNames present(list.destDir);
        for (const std::string& name : readListedFolders(session, list.key, list.label)) {
            if (present.mayHold(name) && folderExists(list.destDir + name) == 1) continue;
            const std::string source = ensureTrailingBackslash(list.sourceDir + name);
            addFiles(totals, source, listFolderFiles(source));
        }
    }
    addFiles(totals, session.ppdSourceDir, listFolderFiles(session.ppdSourceDir));
    return totals;
}

// The one way out of a failed copy: the copies under way end, the folders being filled go,
// the completed ones are put in place, and the program ends with "2" and the message.
[[noreturn]] void failCopy(Session& session, StagedFolderCopy& copier, StagingWorkers& workers,
                           const std::string& message) {
    workers.stop();
    copier.finishAtEnd();
    endWithFailure(session, message);
}

// The copy of one list's folders. Planning runs ahead of what the user sees: it decides
// which folders are copied, opens their staging folders and queues their files on the copy
// threads, at most `aheadFiles` files or about `aheadBytes` bytes ahead. The user's side then
// takes each file in list order: it waits for that file's copy, processes pending events and
// advances the progress, exactly as a copy file by file would. A folder is complete only
// once that side has passed its last file; at any end before that, it goes.
class ListCopy {
  public:
    ListCopy(Session& session, StagedFolderCopy& copier, StagingWorkers& workers,
             const StagingTuning& tuning, const FolderList& list)
        : session_(session),
          copier_(copier),
          workers_(workers),
          tuning_(tuning),
          list_(list),
          present_(list.destDir),
          names_(readListedFolders(session, list.key, list.label)) {}

    void run() {
        for (;;) {
            planAhead();
            if (plan_.empty()) return;
            showFolder(plan_.front());
            plan_.pop_front();
        }
    }

  private:
    struct PlannedFolder {
        std::string name;  // as the list gives it
        std::string finalFolder;
        std::string source;       // resolved, with a trailing separator
        std::string destination;  // finalFolder with a trailing separator, for messages
        std::vector<std::string> files;
        StagedFolderCopy::FolderId id = 0;
        StagingResult beginFailure;
        std::vector<size_t> tickets;  // of the files queued so far
    };

    // Plans folders and queues files until the window is full or the list is done. Nothing
    // is planned past a folder that cannot be begun: the run ends there.
    void planAhead() {
        while (workers_.untaken() < std::max<size_t>(tuning_.aheadFiles, 1) &&
               workers_.bytesAhead() < std::max<uint64_t>(tuning_.aheadBytes, 1)) {
            if (!plan_.empty()) {
                PlannedFolder& last = plan_.back();
                if (last.beginFailure && !last.files.empty()) return;
                if (!last.beginFailure && last.tickets.size() < last.files.size()) {
                    const std::string& file = last.files[last.tickets.size()];
                    last.tickets.push_back(
                        workers_.submit(last.source + file, copier_.stagingPathOf(last.id, file)));
                    continue;
                }
            }
            if (nextName_ == names_.size()) return;
            planFolder(names_[nextName_++]);
        }
    }

    void planFolder(const std::string& name) {
        const std::string finalFolder = list_.destDir + name;
        // A folder this run completes exists for a second mention, even while it waits.
        if (copier_.isClaimed(finalFolder)) return;
        if (present_.mayHold(name) && folderExists(finalFolder) == 1) return;
        PlannedFolder folder;
        folder.name = name;
        folder.finalFolder = finalFolder;
        // The source folder is resolved once; its files' names are then exact.
        folder.source = ensureTrailingBackslash(
            resolveExistingPath(ensureTrailingBackslash(list_.sourceDir + name)));
        folder.destination = ensureTrailingBackslash(finalFolder);
        folder.files = listFolderFiles(folder.source);
        folder.beginFailure = copier_.beginFolder(finalFolder, folder.id);
        plan_.push_back(std::move(folder));
    }

    // The user's side of one folder.
    void showFolder(PlannedFolder& folder) {
        session_.ui.setProgressLabel(folder.finalFolder);
        if (folder.beginFailure) {
            if (folder.files.empty()) {
                logEvent("skip", folder.finalFolder + ": " + folder.beginFailure.error.message());
                return;
            }
            fail(folderFailureMessage(folder.finalFolder, folder.beginFailure));
        }
        if (folder.files.empty()) {
            if (StagingResult result = copier_.finishFolder(folder.id)) {
                fail(commitFailureMessage(result));
            }
            return;
        }
        for (size_t index = 0; index < folder.files.size(); ++index) {
            if (index == folder.tickets.size()) planAhead();
            const std::string& file = folder.files[index];
            const std::string source = folder.source + file;
            const StagedFileCopy copy = takeCopy(folder, index);
            if (copy.error) {
                if (copy.error != std::errc::file_exists) {
                    fail(fileFailureMessage(source, folder.destination + file, copy.error));
                }
                logEvent("skip", source + " differs only in letter case from a file before it");
            } else {
                copier_.fileStaged(folder.id, source, file, copy.copied.bytes);
            }
            // The last file completes the folder: it is complete even if the run ends now.
            if (index + 1 == folder.files.size()) {
                if (StagingResult result = copier_.finishFolder(folder.id)) {
                    fail(commitFailureMessage(result));
                }
            }
            session_.ui.processPendingEvents();
            const std::string label = ensureTrailingBackslash(folder.name) + file;
            advanceProgress(session_, 1, &label);
            planAhead();
        }
    }

    // The copy of a file as of its turn. A source that changed or went since its copy was
    // made is copied again now; a copy that failed is tried once more now, with everything
    // after it undone, so that it meets the disk as a copy file by file would.
    StagedFileCopy takeCopy(const PlannedFolder& folder, size_t index) {
        const std::string& file = folder.files[index];
        const std::string source = folder.source + file;
        const std::string target = copier_.stagingPathOf(folder.id, file);
        StagedFileCopy copy = workers_.take(folder.tickets[index]);
        if (!copy.error) {
            FileStamp now;
            if (!stampOfFile(source, now) && now == copy.copied.source) return copy;
            std::error_code ignored;
            std::filesystem::remove(target, ignored);
            copy = {};
            copy.error = copyToNewFile(source, target, false, copy.copied);
            if (!copy.error || copy.error == std::errc::file_exists) return copy;
        }
        workers_.rewind();
        copy = {};
        copy.error = copyToNewFile(source, target, false, copy.copied);
        workers_.resume();
        return copy;
    }

    [[noreturn]] void fail(const std::string& message) {
        failCopy(session_, copier_, workers_, message);
    }

    Session& session_;
    StagedFolderCopy& copier_;
    StagingWorkers& workers_;
    const StagingTuning& tuning_;
    const FolderList& list_;
    const DestinationNames present_;
    const std::vector<std::string> names_;
    size_t nextName_ = 0;
    std::deque<PlannedFolder> plan_;
};

void copyPpdFiles(Session& session, StagedFolderCopy& copier, StagingWorkers& workers) {
    if (folderExists(session.ppdSourceDir) != 1) return;
    const std::string ppdDestDir = session.ppdDestDir();
    session.ui.setProgressLabel(ppdDestDir);
    createFolderPath(ppdDestDir);
    const std::string destination = ensureTrailingBackslash(resolveExistingPath(ppdDestDir));
    const std::string sourceDir =
        ensureTrailingBackslash(resolveExistingPath(session.ppdSourceDir));
    for (const std::string& file : listFolderFiles(sourceDir)) {
        const std::string source = sourceDir + file;
        if (StagingResult result = copier.stageFileReplacement(source, destination + file)) {
            failCopy(session, copier, workers,
                     result.path == source
                         ? fileFailureMessage(source, destination + file, result.error)
                         : commitFailureMessage(result));
        }
        session.ui.processPendingEvents();
        const std::string label = session.ppdSourceDir + file;
        advanceProgress(session, 1, &label);
    }
}

}  // namespace

int16_t iccCopyOnRegList(Session& session) {
    return iccCopyOnRegList(session, StagingTuning{});
}

int16_t iccCopyOnRegList(Session& session, const StagingTuning& tuning) {
    const CopyTotals totals = countFiles(session);
    if (totals.files == 0) return 0;

    uint64_t freeBytes = 0;
    if (!freeSpaceOf(session.destRoot, freeBytes)) {
        logEvent("warning", "the free space of " + session.destRoot + " cannot be learnt");
    } else if (freeBytes < totals.bytes) {
        endWithFailure(session, freeSpaceMessage(session.destRoot, totals.bytes, freeBytes));
    }

    openProgressWindow(session, totals.files);
    StagingLimits limits;
    limits.commitInBackground = true;
    StagedFolderCopy copier(limits);
    StagingWorkers workers(copyThreadCount(tuning));
    try {
        const std::vector<FolderList> lists = folderLists(session);
        for (const FolderList& list : lists) {
            if (folderExists(list.destDir) == 1) copier.prepareFolder(list.destDir);
        }
        for (const FolderList& list : lists) ListCopy(session, copier, workers, tuning, list).run();
        workers.stop();
        copyPpdFiles(session, copier, workers);
        if (StagingResult result = copier.commit()) {
            failCopy(session, copier, workers, commitFailureMessage(result));
        }
        copier.finishAtEnd();
    } catch (const ProgramEnded&) {
        // A confirmed cancel or a failure: the copies under way end, what is complete takes
        // its final name, the folders being filled go.
        workers.stop();
        copier.finishAtEnd();
        throw;
    }
    closeProgressWindow(session);
    return 0;
}

}  // namespace chromaset
