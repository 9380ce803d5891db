// SPDX-License-Identifier: MIT
// Recording the tree's selection in the package's registry lists instead of copying it.
#pragma once

#include <cstdint>

#include "core/run_values.h"
#include "core/tree/model_tree.h"
#include "core/util/registry/registry.h"

namespace chromaset {

// Rewrites the ICC and TRC lists: every entry goes; one that was "ALL" (blanks around it and
// letter case aside) comes back as entry "1"; then, when the tree has records, each selected
// set's ICC folder and density folder are appended in tree order and "NUM" counts the
// entries. Without records the old "NUM" values stay.
void iccSetRegOnSelect(RegistryHive& currentUser, const Package& package, const ModelTree& model);

}  // namespace chromaset
