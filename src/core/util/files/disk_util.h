// SPDX-License-Identifier: MIT
// DiskUtil: existence tests, folder creation, copying and deleting, as the installer uses
// them, over the file system the run was given. The operations named after the installer's
// helpers never raise and never report a failure beyond their 1/0 or -1/0 result. Below them
// are the primitives that do report, for the copies whose failures must be shown.
//
// Every level of a path resolves without regard to case (file_system.h), and a folder created
// beside an entry that differs only in case reuses that entry. Listings leave hidden and
// system entries out.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "core/util/files/file_system.h"
#include "core/util/registry/registry.h"
#include "core/util/text/path_text.h"

namespace chromaset {

// 1 when the path names a plain (non-hidden, non-system) file, else 0.
int16_t fileExists(const FileSystem& files, const std::string& path);
// 1 when the path names a folder that can be entered, else 0. A trailing separator makes no
// difference; a path that is not absolute counts as missing.
int16_t folderExists(const FileSystem& files, const std::string& path);
// Creates every missing level; -1 when the full path is a folder afterwards, else 0.
int16_t createFolderPath(FileSystem& files, const std::string& path);
// Copies the plain files directly in `source` into `destination` (created first), replacing
// files of the same name, read-only ones included. Not recursive; failures skipped. Gives the
// number of files copied.
int32_t copyFolderFiles(FileSystem& files, const std::string& source,
                        const std::string& destination);
// Deletes destination folder + the file's name, then copies the file there. The folder is not
// created. Failures are ignored. Gives 1 when the file was copied, else 0.
int32_t copyFileToFolder(FileSystem& files, const std::string& sourceFile,
                         const std::string& destinationFolder);
// Deletes a file, read-only or not; failures ignored.
void deleteFile(FileSystem& files, const std::string& path);
// The machine's Program Files folder from the machine hive, with a trailing separator.
std::string getProgramFilesFolder(RegistryHive& localMachine);

// --- Primitives that report ---

// createFolderPath that reports: the first failure, or not_a_directory when the path is no
// folder that can be entered afterwards.
std::error_code createFolders(FileSystem& files, const std::string& path);

// Why a copy into `folder` failed: `copyError` is what the copy met, `folderError` what making
// the folder gave before it (none when it was made or not tried). A folder that could not be
// made and still cannot be entered is the reason, not the missing folder the copy then met.
std::error_code reasonOfCopyFailure(const FileSystem& files, const std::string& folder,
                                    std::error_code folderError, std::error_code copyError);

// A file that copyFolderFiles could not copy, with the reason as reasonOfCopyFailure gives it.
struct FileCopyFailure {
    std::string source;
    std::string destination;
    std::error_code error;
};

// copyFolderFiles that reports every file that could not be copied. May raise (bad_alloc).
int32_t copyFolderFiles(FileSystem& files, const std::string& source,
                        const std::string& destination, std::vector<FileCopyFailure>& failures);
// copyFileToFolder that reports the copy's failure. A source that is no plain file is none:
// its old copy goes and `copied` stays false. May raise (bad_alloc).
std::error_code copyFileIntoFolder(FileSystem& files, const std::string& sourceFile,
                                   const std::string& destinationFolder, bool& copied);

// Copies the bytes of `source` into a new file `destination`, which must not exist yet
// (never through a link); both are resolved first. Keeps the permission bits. No flush.
std::error_code copyFileData(FileSystem& files, const std::string& source,
                             const std::string& destination);
// FileSystem::replaceFile for paths that are resolved first.
std::error_code replaceFileAtomically(FileSystem& files, const std::string& source,
                                      const std::string& destination,
                                      FlushMode flush = FlushMode::fileData);

}  // namespace chromaset
