// SPDX-License-Identifier: MIT
#include "core/install/tree_install.h"

#include "core/install/copy_by_selection.h"
#include "core/install/selection_lists.h"

namespace chromaset {
namespace {

const ModelTree& shownTree(const Session& session) {
    static const ModelTree kNoTree(
        NameFold([](std::string_view name) { return std::string(name); }));
    return session.modelTree ? *session.modelTree : kNoTree;
}

}  // namespace

void iccSetRegOnSelect(Session& session) {
    iccSetRegOnSelect(session, shownTree(session));
}

StepEnd iccCopyOnSelect(Session& session) {
    return iccCopyOnSelect(copyRunOf(session), shownTree(session));
}

}  // namespace chromaset
