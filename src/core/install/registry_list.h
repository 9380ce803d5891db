// SPDX-License-Identifier: MIT
// Reading one of the package's registry lists: "NUM" gives the count, the values "1".."NUM"
// the entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/registry/registry.h"

namespace chromaset {

// The number of entries: the numeric value of "NUM" rounded half to even and bounded to
// 32,767. A missing "NUM" ("-1"), 0, a negative count or a text that is not a number give 0.
int16_t listEntryCount(RegistryHive& currentUser, std::string_view listKey);

// The text of a list value cut before its first NUL when that NUL is not the first
// character; a NUL in the first position leaves the text unchanged.
std::string listedFolderName(std::string text);

// The entries 1..count in order, each through listedFolderName. A missing entry reads "-1".
std::vector<std::string> readListEntries(RegistryHive& currentUser, std::string_view listKey);

// True when a name from a list cannot name something inside the folder it is joined to: an
// absolute name, one with a ".." level, one that is empty or only "." levels, or one holding
// a NUL (which no file name can hold).
bool namesNothing(std::string_view name);

// The entries of readListEntries less those that name nothing; each one left out is logged
// with the reason. `listLabel` says which list it is, for the log.
std::vector<std::string> readListedFolders(RegistryHive& currentUser, std::string_view listKey,
                                           std::string_view listLabel);

// The same with each entry's number in the list.
struct ListedFolder {
    int32_t entry = 0;
    std::string name;
};
std::vector<ListedFolder> readNumberedListedFolders(RegistryHive& currentUser,
                                                    std::string_view listKey,
                                                    std::string_view listLabel);

}  // namespace chromaset
