// SPDX-License-Identifier: MIT
#include "core/install/copy_by_selection.h"

#include "core/install/copy_engine.h"
#include "core/install/selection_plan.h"

namespace chromaset {

StepEnd iccCopyOnSelect(Session& session, const ModelTree& model, const StagingTuning& tuning) {
    SelectionPlan plan(session, model);
    return runCopyPlan(session, plan, tuning, true);
}

}  // namespace chromaset
