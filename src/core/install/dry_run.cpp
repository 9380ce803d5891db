// SPDX-License-Identifier: MIT
#include "core/install/dry_run.h"

#include <set>

#include "core/install/copy_messages.h"
#include "core/install/staged_folder_copy.h"
#include "core/startup/end_with_failure.h"
#include "core/tree/number_format.h"
#include "core/tree/selection_size.h"
#include "core/util/files/disk_util.h"
#include "core/util/text/event_log.h"

namespace chromaset {

// Walks a copy plan without copying and records in the run's summary what would be installed,
// replaced or skipped, and the space it would take. planCopy sorts each item by kind and by what
// exists on disk, then hands it to the helpers, which add to the same summary. Free space and a
// taken folder name are judged only after the walk, so the summary is complete even when the run
// ends in failure. Space is counted in whole blocks by this function: 1 byte counts as 4096, 4097
// bytes as 8192, and an empty file as 0.
uint64_t sizeOnDisk(uint64_t size) {
    constexpr uint64_t kBlock = 4096;
    return (size + kBlock - 1) / kBlock * kBlock;
}

void planFileCopy(const CopyRun& run, const std::string& sourceFile,
                  const std::string& destinationFile) {
    const FileSystem& files = run.services.fileSystem;
    const uint64_t bytes = files.fileSize(files.resolvePath(sourceFile));
    SummaryEntry entry{destinationFile, false, 1, bytes, {}};
    // Looked up before the entry is moved into the summary; it decides both the log wording and
    // the list the entry joins.
    const bool replaces = files.entryExists(destinationFile);
    logEvent("plan", std::string(replaces ? "replace " : "install ") + sourceFile + " -> " +
                         destinationFile);
    if (replaces) {
        run.record.summary.replaced(std::move(entry));
    } else {
        run.record.summary.installed(std::move(entry));
    }
    // A replacement counts with its full size, with nothing deducted for the old copy. The free
    // space is left open here because planCopy supplies it once at the end.
    run.record.summary.space(sizeOnDisk(bytes), std::nullopt);
}

void planFolderFiles(const CopyRun& run, const std::string& sourceFolder,
                     const std::string& destinationFolder) {
    const FileSystem& files = run.services.fileSystem;
    const std::string from = ensureTrailingSeparator(files.resolvePath(sourceFolder));
    const std::string to = ensureTrailingSeparator(destinationFolder);
    // Each file gets its own summary entry, since some may replace an old copy and others not;
    // planNewFolder records one entry for the whole folder.
    for (const std::string& name : files.listFiles(from)) {
        planFileCopy(run, from + name, to + name);
    }
}

// The user's number separators, as the size label and the free-space message use them.
const NumberFormat& numberFormatOf(const CopyRun& run) {
    // Static because a reference is returned and must stay valid after the call; it serves when
    // the run has no number format of its own.
    static const FixedNumberFormat english(",", ".");
    return run.language.numberFormat ? *run.language.numberFormat : english;
}

void planNewFolder(const CopyRun& run, const std::string& sourceFolder,
                   const std::string& destinationFolder) {
    const FileSystem& files = run.services.fileSystem;
    const std::string from = ensureTrailingSeparator(files.resolvePath(sourceFolder));
    SummaryEntry entry{destinationFolder, true, 0, 0, {}};
    uint64_t blocks = 0;
    // Two sums are kept: files of 100 and 5000 bytes give 5100 in the entry, but 4096 + 8192 =
    // 12288 in blocks.
    for (const std::string& name : files.listFiles(from)) {
        const uint64_t bytes = files.fileSize(from + name);
        entry.files += 1;
        entry.bytes += bytes;
        blocks += sizeOnDisk(bytes);
    }
    logEvent("plan", "install " + from + " -> " + destinationFolder + " (" +
                         std::to_string(entry.files) + " files, " +
                         sizeInLabelUnits(static_cast<double>(entry.bytes), numberFormatOf(run)) +
                         ")");
    run.record.summary.installed(std::move(entry));
    run.record.summary.space(blocks, std::nullopt);
}

StepEnd planCopy(const CopyRun& run, CopyPlan& plan, uint64_t neededBytes) {
    const FileSystem& files = run.services.fileSystem;
    std::set<std::string> planned;  // new folders already met, folded
    std::string nameTaken;          // the first folder whose name a non-folder carries
    // The plan may have been walked before, for instance to count, so the walk has to start again
    // from the first item.
    plan.restart();
    while (std::optional<CopyItem> item = plan.next()) {
        switch (item->kind) {
            case CopyItem::Kind::singleFile:
                if (fileExists(files, item->source) == 1) {
                    planFileCopy(run, item->source,
                                 ensureTrailingSeparator(files.resolvePath(item->destination)) +
                                     fileNameOfPath(item->source));
                }
                break;
            case CopyItem::Kind::replacedFiles:
                if (folderExists(files, item->source) == 1) {
                    planFolderFiles(run, item->source, files.resolvePath(item->destination));
                }
                break;
            case CopyItem::Kind::newFolder: {
                std::string destination = item->destination;
                // Trailing separators go before resolving, so that "a/b/" and "a/b" count as one
                // folder; a lone separator is kept.
                while (destination.size() > 1 && destination.back() == kPathSeparator) {
                    destination.pop_back();
                }
                const std::string resolved = files.resolvePath(destination);
                // A folder met a second time is passed over without a record, as the first item
                // already decided its fate. The break leaves the switch, not the loop.
                if (!planned.insert(files.foldedName(resolved)).second) break;
                // The order matters: a folder is an entry too, so asking for a folder first means
                // the next branch is reached only by something else carrying the name. The source
                // is looked at last, so an installed folder is reported as installed even when its
                // source is missing.
                if (folderExists(files, resolved) == 1) {
                    planSkip(run, resolved, "installed already");
                } else if (files.entryExists(resolved)) {
                    // Only the first taken name is kept for the message; the walk goes on so that
                    // later items are still recorded.
                    if (nameTaken.empty()) nameTaken = resolved;
                } else if (item->source.empty() || folderExists(files, item->source) != 1) {
                    planSkip(run, resolved, "the source has no such folder");
                } else {
                    planNewFolder(run, item->source, resolved);
                }
                break;
            }
        }
    }
    uint64_t freeBytes = 0;
    const bool freeKnown = files.freeSpaceOf(run.destination.root, freeBytes);
    run.record.summary.space(0, freeKnown ? std::optional<uint64_t>(freeBytes) : std::nullopt);
    // The check uses the caller's figure, not the blocks summed above. Exactly enough space
    // passes, and an unknown amount of free space skips the check.
    if (freeKnown && freeBytes < neededBytes) {
        return endWithFailure(
            run.services, run.record,
            freeSpaceMessage(run.destination.root, neededBytes, freeBytes,
                             run.record.filesCopied > 0, numberFormatOf(run),
                             [&](std::string_view pattern) {
                                 return run.services.ui.translatedPattern(pattern);
                             }));
    }
    // Reached only when space suffices or is unknown, so a shortage is reported ahead of a taken
    // name.
    if (!nameTaken.empty()) {
        StagingResult taken;
        taken.error = std::make_error_code(std::errc::file_exists);
        taken.path = nameTaken;
        taken.nameTaken = true;
        return endWithFailure(run.services, run.record, commitFailureMessage(taken));
    }
    return StepEnd::Continue;
}

void planSkip(const CopyRun& run, const std::string& path, const std::string& reason) {
    logEvent("plan", "skip " + path + ": " + reason);
    run.record.summary.skip(path, reason);
}

}  // namespace chromaset
