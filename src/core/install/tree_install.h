// SPDX-License-Identifier: MIT
// Installing from the model tree's selection, as the Next action calls it: recording the
// selection in the registry lists, or copying the selected sets. Both take the tree the run
// shows; a run without one has no records and nothing selected.
#pragma once

#include <cstdint>

#include "core/install/copy_run.h"
#include "core/startup/program_end.h"
#include "core/tree/model_tree.h"

namespace chromaset {

void iccSetRegOnSelect(RegistryHive& currentUser, const Package& package, const ModelTree* shown);
StepEnd iccCopyOnSelect(const CopyRun& run, const ModelTree* shown);

}  // namespace chromaset
