// DiskUtil: existence tests, folder creation, copying and deleting, as the installer uses
// them. The operations named after the installer's helpers never raise and never report a
// failure beyond their 1/0 or -1/0 result. Below them are the primitives that do report,
// for the copies whose failures must be shown.
//
// Every level of a path resolves without regard to case when its exact spelling does not
// exist (a unique match, else the first in byte order), and a folder created beside an
// entry that differs only in case reuses that entry. Names starting with "." are hidden;
// entries that are neither regular files nor folders are system entries. Listings leave both
// out. Symbolic links are followed for reading; a destination is always replaced through a
// new file and a rename, never written through a link.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "core/util/registry/registry.h"
#include "core/util/text/path_text.h"

namespace chromaset {

// 1 when the path names a plain (non-hidden, non-system) file, else 0.
int16_t fileExists(const std::string& path);
// 1 when the path names a folder that can be entered, else 0. A trailing separator makes no
// difference; a path that is not absolute counts as missing.
int16_t folderExists(const std::string& path);
// Creates every missing level; -1 when the full path is a folder afterwards, else 0.
int16_t createFolderPath(const std::string& path);
// Copies the plain files directly in `source` into `destination` (created first), replacing
// files of the same name, read-only ones included. Not recursive; failures skipped.
void copyFolderFiles(const std::string& source, const std::string& destination);
// Deletes destination folder + the file's name, then copies the file there. The folder is not
// created. Failures are ignored.
void copyFileToFolder(const std::string& sourceFile, const std::string& destinationFolder);
// Deletes a file, read-only or not; failures ignored.
void deleteFile(const std::string& path);
// The machine's Program Files folder from the machine hive, with a trailing separator.
std::string getProgramFilesFolder(RegistryHive& localMachine);

// --- Primitives that report ---

// The path as it exists on disk after case-insensitive resolution of every level; levels that
// do not exist are kept as written.
std::string resolveExistingPath(const std::string& path);
// The names of the plain files directly in `folder` (no hidden or system entries, no
// folders), in byte order. Empty when the folder cannot be listed.
std::vector<std::string> listFolderFiles(const std::string& folder);
// The names of the folders directly in `folder`, hidden ones included, in byte order.
std::vector<std::string> listSubfolders(const std::string& folder);
// Size in bytes of a file (0 when it cannot be read).
uint64_t fileSizeOf(const std::string& path);
// Copies the bytes of `source` into a new file `destination`, which must not exist yet
// (never through a link), in the kernel where the file system allows it (reflink,
// copy_file_range), with a read/write fallback. Keeps the permission bits. No flush.
std::error_code copyFileData(const std::string& source, const std::string& destination);
// How far replaceFileAtomically flushes before it returns.
enum class FlushMode {
    none,               // rename only: a failure keeps the old copy, a power cut may not
    fileData,           // the new file's data reaches the disk before the rename
    fileDataAndFolder,  // and the folder's entry list after it
};
// Replaces `destination` with a copy of `source`: written to a hidden temporary file beside
// it, flushed as `flush` says, then renamed over the old file (a link at the destination is
// replaced, its target untouched), so a failure leaves the old copy whole. Read-only old
// copies are replaced too.
std::error_code replaceFileAtomically(const std::string& source, const std::string& destination,
                                      FlushMode flush = FlushMode::fileData);
// Flushes the file system that holds `path` (syncfs where available).
std::error_code syncFileSystemOf(const std::string& path);
// Flushes a folder's entry list (after renames into it).
std::error_code syncFolder(const std::string& folder);
// Bytes free for an unprivileged writer on the file system that holds `path` (or its nearest
// existing parent). Returns false when that cannot be learnt.
bool freeSpaceOf(const std::string& path, uint64_t& bytes);
// Removes a folder with everything in it; true when nothing of it is left.
bool removeFolderTree(const std::string& folder);
// Renames a complete folder to its final name; fails with file_exists (and changes nothing)
// when something carries that name already, so a finished folder is never replaced.
std::error_code renameFolderIntoPlace(const std::string& from, const std::string& to);

}  // namespace chromaset
