// SPDX-License-Identifier: MIT
// The installer's file helpers over the run's file system. Those named after the installer's
// helpers never raise and report no more than their 1/0 or -1/0 result; the forms that report
// give the failures too.
#include "core/util/files/disk_util.h"

#include <map>
#include <set>

#include "core/util/text/event_log.h"

namespace chromaset {
namespace {

bool isHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

// Replaces one file and logs it (as a replacement when an old copy was there); the failure, if any
// (the old copy is then whole).
std::error_code copyOneFile(FileSystem& files, const std::string& source,
                            const std::string& destination) {
    const bool replaces = files.entryExists(destination);
    if (std::error_code error = files.replaceFile(source, destination, FlushMode::none)) {
        return error;
    }
    logFileCopied(source, destination, replaces ? FileCopyKind::replacement : FileCopyKind::newFile,
                  files.fileSize(destination));
    return {};
}

}  // namespace

int16_t fileExists(const FileSystem& files, const std::string& path) {
    try {
        if (path.empty() || path.back() == kPathSeparator) return 0;
        const std::string resolved = files.resolvePath(path);
        if (isHiddenName(fileNameOfPath(resolved))) return 0;
        return files.kindOf(resolved) == EntryKind::file ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int16_t folderExists(const FileSystem& files, const std::string& path) {
    try {
        if (!isAbsolutePath(path)) return 0;
        return files.canEnterFolder(path) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int16_t createFolderPath(FileSystem& files, const std::string& path) {
    try {
        return createFolders(files, path) ? 0 : -1;
    } catch (...) {
        return 0;
    }
}

std::error_code createFolders(FileSystem& files, const std::string& path) {
    if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
    const std::string full = ensureTrailingSeparator(path);
    // Most calls name a folder that exists (the parent of each folder a copy begins): one
    // question instead of one per level.
    if (full.front() == kPathSeparator && files.canEnterFolder(full)) return {};
    // Each level is created against what exists, so that a level present in another letter
    // case is reused instead of created beside it. A failing level is passed over: the levels
    // below it fail too, and the first failure is the reason.
    std::error_code first;
    std::string built = full.front() == kPathSeparator ? std::string(1, kPathSeparator) : "";
    size_t position = built.size();
    while (position < full.size()) {
        const size_t next = full.find(kPathSeparator, position);
        const std::string level = full.substr(position, next - position);
        position = next + 1;
        if (level.empty()) continue;
        std::string candidate = built + level;
        if (level != "." && level != "..") {
            bool created = false;
            std::string actual;
            if (std::error_code error = files.createFolder(candidate, created, actual)) {
                if (!first) first = error;
            } else {
                if (created) logEvent("folder", actual);
                candidate = actual;
            }
        }
        built = candidate + kPathSeparator;
    }
    if (files.canEnterFolder(built)) return {};
    return first ? first : std::make_error_code(std::errc::not_a_directory);
}

int32_t copyFolderFiles(FileSystem& files, const std::string& source,
                        const std::string& destination) {
    std::vector<FileCopyFailure> failures;
    try {
        return copyFolderFiles(files, source, destination, failures);
    } catch (...) {
    }
    return 0;
}

int32_t copyFolderFiles(FileSystem& files, const std::string& source,
                        const std::string& destination, std::vector<FileCopyFailure>& failures) {
    int32_t copied = 0;
    const std::error_code folderError = createFolders(files, destination);
    const std::string from = ensureTrailingSeparator(files.resolvePath(source));
    const std::string to = ensureTrailingSeparator(files.resolvePath(destination));
    const std::vector<std::string> names = files.listFiles(from);
    if (names.empty()) return 0;
    // One listing of the destination gives the spelling each copy reuses: the name itself
    // when an entry has that exact spelling, else the first in byte order that matches it.
    std::set<std::string> exact;
    std::map<std::string, std::string> byFoldedName;
    for (std::string& name : files.listNames(to)) {
        auto [it, added] = byFoldedName.emplace(files.foldedName(name), name);
        if (!added && name < it->second) it->second = name;
        exact.insert(std::move(name));
    }
    for (const std::string& name : names) {
        std::string spelling = name;
        if (!exact.count(name)) {
            const auto it = byFoldedName.find(files.foldedName(name));
            if (it != byFoldedName.end()) spelling = it->second;
        }
        if (std::error_code error = copyOneFile(files, from + name, to + spelling)) {
            failures.push_back(
                {from + name, to + spelling, reasonOfCopyFailure(files, to, folderError, error)});
        } else {
            ++copied;
        }
    }
    return copied;
}

int32_t copyFileToFolder(FileSystem& files, const std::string& sourceFile,
                         const std::string& destinationFolder) {
    try {
        bool copied = false;
        copyFileIntoFolder(files, sourceFile, destinationFolder, copied);
        return copied ? 1 : 0;
    } catch (...) {
    }
    return 0;
}

std::error_code copyFileIntoFolder(FileSystem& files, const std::string& sourceFile,
                                   const std::string& destinationFolder, bool& copied) {
    copied = false;
    const std::string destination =
        ensureTrailingSeparator(destinationFolder) + fileNameOfPath(sourceFile);
    // The old copy is deleted only when nothing can take its place; otherwise the new copy
    // replaces it in one rename, so that a failed copy leaves it whole.
    const std::string source = files.resolvePath(sourceFile);
    if (files.kindOf(source) != EntryKind::file) {
        deleteFile(files, destination);
        return {};
    }
    if (std::error_code error = copyOneFile(files, source, files.resolvePath(destination))) {
        return error;
    }
    copied = true;
    return {};
}

void deleteFile(FileSystem& files, const std::string& path) {
    try {
        if (path.empty() || path.back() == kPathSeparator) return;
        const std::string resolved = files.resolvePath(path);
        // A folder is refused; a link to one goes as a link.
        // Permission bits do not guard against unlinking; a read-only file goes too.
        files.removeFile(resolved);
    } catch (...) {
    }
}

std::error_code reasonOfCopyFailure(const FileSystem& files, const std::string& folder,
                                    std::error_code folderError, std::error_code copyError) {
    if (folderError && !files.canEnterFolder(folder)) return folderError;
    return copyError;
}

std::error_code copyFileData(FileSystem& files, const std::string& source,
                             const std::string& destination) {
    NewFileCopy copied;
    return files.copyToNewFile(files.resolvePath(source), files.resolvePath(destination), false,
                               copied);
}

std::error_code replaceFileAtomically(FileSystem& files, const std::string& source,
                                      const std::string& destination, FlushMode flush) {
    const std::string to = files.resolvePath(destination);
    if (to.empty() || to.back() == kPathSeparator) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    return files.replaceFile(files.resolvePath(source), to, flush);
}

}  // namespace chromaset
