// SPDX-License-Identifier: MIT
// The Next action: installs by list state and launch mode, writes "1" as the result value and
// ends the run; a failure ends it through the failure exit instead.
#pragma once

#include "core/install/copy_run.h"
#include "core/startup/program_end.h"
#include "core/tree/model_tree.h"

namespace chromaset {

// Every path ends the run (RunEnded), but a selection the destination has no room for where
// the user can choose again (BackToSelection).
StepEnd installOnNext(const CopyRun& run, const ModelTree* shown);

}  // namespace chromaset
