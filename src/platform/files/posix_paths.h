// Helpers shared by the POSIX file operations: joining levels, case-insensitive name
// comparison and opening files without blocking on special entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace chromaset::posix {

// `folder` joined to `name` with exactly one separator between them.
std::string joinPath(std::string_view folder, std::string_view name);
// The name folded for comparison without regard to case (full Unicode folding for UTF-8
// names; ASCII folding of the bytes otherwise).
std::string foldedName(std::string_view name);
// The entry of `folder` whose name equals `name` without regard to case: a unique match, else
// the first in byte order. Nothing when there is none or the folder cannot be listed.
std::optional<std::string> findCaseVariant(const std::string& folder, std::string_view name);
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
