// SPDX-License-Identifier: MIT
#include "core/install/copy_by_lists.h"

#include "core/install/copy_engine.h"
#include "core/install/registry_list_plan.h"

namespace chromaset {

StepEnd iccCopyOnRegList(const CopyRun& run) {
    return iccCopyOnRegList(run, StagingTuning{});
}

StepEnd iccCopyOnRegList(const CopyRun& run, const StagingTuning& tuning) {
    // One plan object serves the whole run: runCopyPlan restarts it to find the folders written,
    // to count and to copy.
    RegistryListPlan plan(run);
    return runCopyPlan(run, plan, tuning);
}

}  // namespace chromaset
