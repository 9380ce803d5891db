// SPDX-License-Identifier: MIT
#include "core/install/copy_by_lists.h"

#include "core/install/copy_engine.h"
#include "core/install/registry_list_plan.h"

namespace chromaset {

StepEnd iccCopyOnRegList(Session& session) {
    return iccCopyOnRegList(session, StagingTuning{});
}

StepEnd iccCopyOnRegList(Session& session, const StagingTuning& tuning) {
    RegistryListPlan plan(session);
    return runCopyPlan(session, plan, tuning);
}

}  // namespace chromaset
