// SPDX-License-Identifier: MIT
#include "core/install/tree_install.h"

#include "core/install/copy_by_selection.h"
#include "core/install/selection_lists.h"

namespace chromaset {
namespace {

// Stands in an empty tree for a null pointer. Being static, it outlives the call, so the reference
// stays valid; with no names in it, the fold can return them unchanged.
const ModelTree& shownTree(const ModelTree* shown) {
    static const ModelTree kNoTree(
        NameFold([](std::string_view name) { return std::string(name); }));
    return shown ? *shown : kNoTree;
}

}  // namespace

void iccSetRegOnSelect(RegistryHive& currentUser, const Package& package, const ModelTree* shown) {
    // Picks the overload taking a tree by reference, so this does not call itself.
    iccSetRegOnSelect(currentUser, package, shownTree(shown));
}

StepEnd iccCopyOnSelect(const CopyRun& run, const ModelTree* shown) {
    return iccCopyOnSelect(run, shownTree(shown));
}

}  // namespace chromaset
