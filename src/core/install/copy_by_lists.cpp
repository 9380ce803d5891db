#include "core/install/copy_by_lists.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/install/copy_messages.h"
#include "core/install/progress.h"
#include "core/install/registry_list.h"
#include "core/install/staged_folder_copy.h"
#include "core/startup/end_with_failure.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/files/disk_util.h"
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

// The one way out of a failed copy: the folder being filled goes, the completed ones are put
// in place, and the program ends with "2" and the message.
[[noreturn]] void failCopy(Session& session, StagedFolderCopy& copier, const std::string& message) {
    copier.finishAtEnd();
    endWithFailure(session, message);
}

void copyListedFolder(Session& session, StagedFolderCopy& copier, const FolderList& list,
                      const DestinationNames& present, const std::string& name) {
    const std::string finalFolder = list.destDir + name;
    // A folder this run completed exists for a second mention, even while it waits in staging.
    if (copier.isPlaced(finalFolder)) return;
    if (present.mayHold(name) && folderExists(finalFolder) == 1) return;
    session.ui.setProgressLabel(finalFolder);
    // The source folder is resolved once; its files' names are then exact.
    const std::string source = ensureTrailingBackslash(
        resolveExistingPath(ensureTrailingBackslash(list.sourceDir + name)));
    const std::string destination = ensureTrailingBackslash(finalFolder);
    const std::vector<std::string> files = listFolderFiles(source);
    if (StagingResult result = copier.beginFolder(finalFolder)) {
        if (files.empty()) {
            logEvent("skip", finalFolder + ": " + result.error.message());
            return;
        }
        failCopy(session, copier, folderFailureMessage(finalFolder, result));
    }
    if (files.empty()) {
        if (StagingResult result = copier.finishFolder()) {
            failCopy(session, copier, commitFailureMessage(result));
        }
        return;
    }
    for (size_t index = 0; index < files.size(); ++index) {
        const std::string& file = files[index];
        if (StagingResult result = copier.addFile(source + file, file)) {
            if (result.error != std::errc::file_exists) {
                copier.abandonFolder();
                failCopy(session, copier,
                         fileFailureMessage(source + file, destination + file, result.error));
            }
            logEvent("skip", source + file + " differs only in letter case from a file before it");
        }
        // The last file completes the folder: it is complete even if the run ends now.
        if (index + 1 == files.size()) {
            if (StagingResult result = copier.finishFolder()) {
                failCopy(session, copier, commitFailureMessage(result));
            }
        }
        session.ui.processPendingEvents();
        const std::string label = ensureTrailingBackslash(name) + file;
        advanceProgress(session, 1, &label);
    }
}

void copyPpdFiles(Session& session, StagedFolderCopy& copier) {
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
            failCopy(session, copier,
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
    const CopyTotals totals = countFiles(session);
    if (totals.files == 0) return 0;

    uint64_t freeBytes = 0;
    if (!freeSpaceOf(session.destRoot, freeBytes)) {
        logEvent("warning", "the free space of " + session.destRoot + " cannot be learnt");
    } else if (freeBytes < totals.bytes) {
        endWithFailure(session, freeSpaceMessage(session.destRoot, totals.bytes, freeBytes));
    }

    openProgressWindow(session, totals.files);
    StagedFolderCopy copier;
    try {
        const std::vector<FolderList> lists = folderLists(session);
        for (const FolderList& list : lists) {
            if (folderExists(list.destDir) == 1) copier.prepareFolder(list.destDir);
        }
        for (const FolderList& list : lists) {
            const DestinationNames present(list.destDir);
            for (const std::string& name : readListedFolders(session, list.key, list.label)) {
                copyListedFolder(session, copier, list, present, name);
            }
        }
        copyPpdFiles(session, copier);
        if (StagingResult result = copier.commit()) {
            failCopy(session, copier, commitFailureMessage(result));
        }
        copier.finishAtEnd();
    } catch (const ProgramEnded&) {
        // A confirmed cancel or a failure: what is complete takes its final name, the folder
        // being filled goes.
        copier.finishAtEnd();
        throw;
    }
    closeProgressWindow(session);
    return 0;
}

}  // namespace chromaset
