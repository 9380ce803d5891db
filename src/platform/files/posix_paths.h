// Helpers shared by the POSIX file operations: joining levels, case-insensitive name
// comparison and opening files without blocking on special entries.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "core/util/files/disk_util.h"

namespace chromaset::posix {

// `folder` joined to `name` with exactly one separator between them.
std::string joinPath(std::string_view folder, std::string_view name);
// The name folded for comparison without regard to case (full Unicode folding for UTF-8
// names; ASCII folding of the bytes otherwise).
std::string foldedName(std::string_view name);
// The entry of `folder` whose name equals `name` without regard to case: a unique match, else
// the first in byte order. Nothing when there is none or the folder cannot be listed.
std::optional<std::string> findCaseVariant(const std::string& folder, std::string_view name);
// The names in a folder, for finding the spelling a new entry must reuse: one listing serves
// a whole folder's worth of look-ups.
class FolderNames {
  public:
    explicit FolderNames(const std::string& folder);
    // `name` itself when an entry has that exact spelling or none matches; else the entry
    // that matches without regard to case (the first in byte order).
    std::string spellingOf(const std::string& name) const;

  private:
    std::map<std::string, std::string> byFoldedName_;  // folded name -> first spelling
    std::set<std::string> exact_;
};
// replaceFileAtomically for paths that are already resolved.
std::error_code replaceResolvedFile(const std::string& from, const std::string& to,
                                    FlushMode flush);
// The folder part of a path (up to and without its last separator; "/" for a top-level
// entry, "." for a bare name).
std::string folderPart(const std::string& path);
// True when lstat finds the entry (a dangling link counts).
bool entryExists(const std::string& path);
// True for a name that listings leave out as hidden.
inline bool isHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

}  // namespace chromaset::posix
