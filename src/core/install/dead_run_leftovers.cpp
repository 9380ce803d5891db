// SPDX-License-Identifier: MIT
#include "core/install/dead_run_leftovers.h"

#include <string_view>
#include <vector>

#include "core/util/text/event_log.h"
#include "core/util/text/path_text.h"

namespace chromaset {
namespace {

// Finds and removes the staging entries, lock files and replacement temporaries that ended runs
// left in a folder. The name builders and the parsing helpers share this mark and must agree on
// the layout, since a run's lock name is rebuilt from the tag found in an entry's name. A sweep
// lists the folder once, judges each dot name by its lock, its process id or the file system, and
// removes the lock files last. The overloads taking a run record add the dry-run check and sweep a
// resolved folder once per run.
constexpr std::string_view kStagingMark = ".chromaset-staging-";

// Empty text is refused, so a suffix with a missing piece, such as "412--7", does not pass as a
// tagged one.
bool allDigits(std::string_view text, bool hex = false) {
    if (text.empty()) return false;
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!(digit || (hex && hexLetter))) return false;
    }
    return true;
}

// Splits "a-b-c" at its dashes.
std::vector<std::string_view> dashPieces(std::string_view text) {
    // The pieces are views into the caller's text, which must outlive them. There is at least one
    // piece, and a trailing dash yields an empty last one.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t dash = text.find('-', start);
        pieces.push_back(text.substr(start, dash == std::string_view::npos ? dash : dash - start));
        if (dash == std::string_view::npos) return pieces;
        start = dash + 1;
    }
}

// True when `suffix` is "<process id>-<hex token>-<counter>", a run tag and a counter.
bool isTaggedSuffix(std::string_view suffix) {
    // "412-9f3a-7" passes; "412-9f3a" and "412-9f3a-7-1" fail on the number of pieces.
    const std::vector<std::string_view> pieces = dashPieces(suffix);
    return pieces.size() == 3 && allDigits(pieces[0]) && allDigits(pieces[1], true) &&
           allDigits(pieces[2]);
}

std::string tagOf(std::string_view taggedSuffix) {
    // Cuts the counter off at the last dash: "412-9f3a-7" gives "412-9f3a", the tag its lock file
    // is named by.
    return std::string(taggedSuffix.substr(0, taggedSuffix.rfind('-')));
}

void removeEntry(FileSystem& files, const std::string& path) {
    // A folder is refused by removeFile and goes as a tree; a link goes as a link.
    if (files.removeFile(path) == std::errc::is_a_directory) files.removeTree(path);
}

}  // namespace

std::string stagingLockName(const std::string& runTag) {
    return std::string(kStagingMark) + runTag + ".lock";
}

std::string stagingEntryName(const std::string& runTag, uint64_t counter) {
    return std::string(kStagingMark) + runTag + "-" + std::to_string(counter);
}

namespace {

// The folder as it exists on disk, without a final separator.
std::string resolvedFolder(const FileSystem& files, const std::string& folderText) {
    // One spelling per folder matters because the result is also the key in foldersSwept. The loop
    // keeps a lone separator, so the root folder does not become empty text.
    std::string folder = files.resolvePath(folderText);
    while (folder.size() > 1 && folder.back() == kPathSeparator) folder.pop_back();
    return folder;
}

}  // namespace

void removeDeadRunLeftovers(FileSystem& files, const Machine& machine,
                            const std::string& folderText) {
    if (folderText.empty()) return;
    const std::string folder = resolvedFolder(files, folderText);
    std::vector<std::string> lockFiles;
    for (const std::string& name : files.listNames(folder)) {
        if (name.empty() || name.front() != '.') continue;
        const std::string path = ensureTrailingSeparator(folder) + name;
        bool stale = false;
        if (name.starts_with(kStagingMark)) {
            // Lock files are only collected here; removing one during the walk could make an entry
            // listed later look ownerless before its own check.
            if (name.ends_with(".lock") || name.ends_with(".lock-new")) {
                lockFiles.push_back(path);
                continue;
            }
            const std::string_view suffix = std::string_view(name).substr(kStagingMark.size());
            // The lock is asked about only when the suffix has the full tagged form, so a name
            // that merely starts with the mark stays.
            stale = isTaggedSuffix(suffix) &&
                    files.lockOwnerGone(folder, stagingLockName(tagOf(suffix)));
        } else if (const size_t mark = name.rfind(kStagingMark); mark != std::string::npos) {
            // Older names carry the final name before the mark. Cutting at the last mark keeps the
            // split right even if that final name contains the mark too.
            const std::string_view suffix =
                std::string_view(name).substr(mark + kStagingMark.size());
            const std::vector<std::string_view> pieces = dashPieces(suffix);
            if (isTaggedSuffix(suffix)) {
                stale = files.lockOwnerGone(folder, stagingLockName(tagOf(suffix)));
            } else if (pieces.size() == 1 && allDigits(pieces[0]) && pieces[0].size() <= 10) {
                // Staging folders that carry a bare process id have no lock; the process tells.
                stale = machine.processGone(std::stol(std::string(pieces[0])));
            }
        } else {
            stale = files.isAbandonedTemporary(folder, name);
        }
        if (stale) {
            logEvent("cleanup", "removing what an ended run left: " + path);
            removeEntry(files, path);
        }
    }
    // The locks go last: while a lock file exists, its run's entries are judged by it.
    for (const std::string& lock : lockFiles) {
        // The lock may have disappeared since the folder was listed. One that removeUnheldLock
        // does not remove stays, without a log line.
        if (files.entryExists(lock) && files.removeUnheldLock(lock)) {
            logEvent("cleanup", "removed the lock file of an ended run: " + lock);
        }
    }
}

void removeDeadRunLeftovers(const Services& services, const GivenValues& given, RunRecord& record,
                            const std::string& folder) {
    // A dry run changes nothing; what dead runs left stays for the next real run.
    if (given.dryRun) return;
    if (folder.empty()) return;
    // The insertion both tests and marks the folder, before the sweep starts, so a second call
    // returns here even when it spells the path differently but resolves to the same folder.
    if (!record.foldersSwept.insert(resolvedFolder(services.fileSystem, folder)).second) return;
    removeDeadRunLeftovers(services.fileSystem, services.machine, folder);
}

void removeDeadRunLeftovers(const Services& services, const GivenValues& given,
                            const DestinationFolders& destination, RunRecord& record) {
    if (given.dryRun) return;
    if (destination.root.empty()) return;
    // Destination folders that resolve to the same path are swept once, through the record's set.
    for (const std::string& folder : {destination.iccDir(), destination.densityDir(),
                                      destination.ppdDir(), destination.xmlDir()}) {
        removeDeadRunLeftovers(services, given, record, folder);
    }
}

}  // namespace chromaset
