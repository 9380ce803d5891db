// SPDX-License-Identifier: MIT
#include "core/install/copy_by_selection.h"

#include "core/install/copy_engine.h"
#include "core/install/selection_plan.h"

namespace chromaset {

StepEnd iccCopyOnSelect(const CopyRun& run, const ModelTree& model, const StagingTuning& tuning) {
    SelectionPlan plan(run, model);
    // The true sends too little free space to refuseSelectionThatDoesNotFit rather than straight
    // to the failure exit.
    return runCopyPlan(run, plan, tuning, true);
}

}  // namespace chromaset
