// SPDX-License-Identifier: MIT
// Copying the sets selected in the model tree: each selected set's ICC and density folders
// (installed whole, staged, only when missing at the destination) and its PPD file, under the
// progress window. A folder installed already still advances the bar by its files.
#pragma once

#include <cstdint>

#include "core/install/copy_run.h"
#include "core/install/staging_workers.h"
#include "core/startup/program_end.h"
#include "core/tree/model_tree.h"

namespace chromaset {

// With nothing to copy, returns Continue at once (no window). Too little free space shows its
// message and returns to the tree where the user can choose again (BackToSelection). A
// failed folder copy, too little free space otherwise and a confirmed cancel end the run
// (RunEnded); otherwise returns Continue. The main window stays usable meanwhile, but for
// Next.
StepEnd iccCopyOnSelect(const CopyRun& run, const ModelTree& model,
                        const StagingTuning& tuning = {});

}  // namespace chromaset
