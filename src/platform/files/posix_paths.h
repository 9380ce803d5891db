// SPDX-License-Identifier: MIT
// The POSIX file operations behind PosixFileSystem, and the helpers they share: joining
// levels, case-insensitive name comparison and opening files without blocking on special
// entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/util/files/file_system.h"

namespace chromaset::posix {

// `folder` joined to `name` with exactly one separator between them.
std::string joinPath(std::string_view folder, std::string_view name);
// The name folded for comparison without regard to case: the registry store's fold (full
// Unicode case folding for UTF-8 names; ASCII folding of the bytes otherwise).
std::string foldedName(std::string_view name);
// The entry of `folder` whose name equals `name` without regard to case: a unique match, else
// the first in byte order. Nothing when there is none or the folder cannot be listed.
// Answered from the folder's index of names (name_index.cpp): one listing for all lookups.
std::optional<std::string> findCaseVariant(const std::string& folder, std::string_view name);
// The same answer from a listing of the folder made now.
std::optional<std::string> scanForCaseVariant(const std::string& folder, std::string_view name);
// The folder part of a path (up to and without its last separator; "/" for a top-level
// entry, "." for a bare name).
std::string folderPart(const std::string& path);
// True when lstat finds the entry (a dangling link counts).
bool entryExists(const std::string& path);
// True for a name that listings leave out as hidden.
inline bool isHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

// path_resolve.cpp
std::string resolvePath(const std::string& path);
// folder_listing.cpp (folders resolved first)
std::vector<std::string> listFiles(const std::string& folder);
std::vector<std::string> listFolders(const std::string& folder);
// listFolders, each with whether the process may enter it.
std::vector<FolderEntry> listFoldersToEnter(const std::string& folder);
std::vector<std::string> listNames(const std::string& folder);
// file_copy.cpp
std::error_code copyToNewFile(const std::string& source, const std::string& destination, bool flush,
                              NewFileCopy& copied);
// True when the kernel refused copy_file_range between a source on `sourceDevice` and a
// destination on `destinationDevice` once this run: later copies between them read and write.
bool copyRangeRefused(uint64_t sourceDevice, uint64_t destinationDevice);
std::error_code stampOfFile(const std::string& path, FileStamp& stamp);
std::error_code replaceFile(const std::string& from, const std::string& to, FlushMode flush);
std::optional<std::string> readFile(const std::string& path);
// At most `maxBytes` of the file's first bytes; `complete` tells whether that is all.
std::optional<std::string> readFile(const std::string& path, size_t maxBytes, bool& complete);
// space_and_sync.cpp (paths resolved first)
uint64_t fileSize(const std::string& path);
std::error_code syncFileSystemOf(const std::string& path);
std::error_code syncFolder(const std::string& folder);
bool freeSpaceOf(const std::string& path, uint64_t& bytes);
bool removeTree(const std::string& folder);
// renames.cpp
std::error_code renameNoReplace(const std::string& from, const std::string& to);
std::error_code renameReplacing(const std::string& from, const std::string& to);
// staging_lock.cpp
std::unique_ptr<FolderLock> acquireLock(const std::string& folder, const std::string& lockName,
                                        std::error_code& error);
bool lockOwnerGone(const std::string& folder, const std::string& lockName);
bool removeUnheldLock(const std::string& lockPath);
bool processGone(long processId);
uint64_t fileSystemIdOf(const std::string& path);
std::string newRunTag();
// replacement_temporaries.cpp
// A hidden name in `folder` for a replacement's temporary file, used by no other copy.
std::string replacementTemporaryName(const std::string& folder);
// True when `name` is such a temporary file and the process that made it is gone.
bool isAbandonedReplacementTemporary(std::string_view name);
// processors.cpp
size_t usableProcessorCount();

}  // namespace chromaset::posix
