// SPDX-License-Identifier: MIT
// Whether the package's ICC and TRC lists leave the choice of models to the user.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/run_values.h"
#include "core/util/registry/registry.h"

namespace chromaset {

// What the ICC and TRC lists say together; the values are the 16-bit results 0, 1 and 2.
enum class ListState : int16_t {
    Named = 0,      // neither list holds "ALL": they name the folders to copy (maybe none)
    AllInBoth = 1,  // both hold "ALL": the user chooses in the tree
    AllInOne = 2,   // exactly one does: the configuration is wrong
};

// True when an entry, upper-cased and untrimmed, is "ALL".
bool isAllEntry(std::string_view entry);

// Reads every entry 1..count of a list key (count: "NUM" rounded half to even) and answers
// whether one of them is "ALL".
bool listHoldsAll(RegistryHive& currentUser, std::string_view listKey);

ListState ifIccTrcListHavingAll(RegistryHive& currentUser, const Package& package);

}  // namespace chromaset
