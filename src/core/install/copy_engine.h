// SPDX-License-Identifier: MIT
// Carrying out a copy plan under the progress window: count, check the free space, then copy
// item by item. Each new folder carries its final name only once it is complete and on disk.
// Files are copied on a few threads ahead of what the window shows; what the user sees, and
// what a cancel or a failure leaves, is as if they were copied one by one.
#pragma once

#include <cstdint>

#include "core/install/copy_plan.h"
#include "core/install/copy_run.h"
#include "core/install/staging_workers.h"
#include "core/startup/program_end.h"

namespace chromaset {

// Counts the files of the plan that are not installed yet; with none, returns Continue at once
// (no window). Otherwise copies them under the progress window. A failed copy, too little
// free space and a confirmed cancel end the run (RunEnded); otherwise returns Continue.
// A plan of the tree's selection goes back to the tree instead where the user can choose
// again (BackToSelection), with nothing copied.
StepEnd runCopyPlan(const CopyRun& run, CopyPlan& plan, const StagingTuning& tuning = {},
                    bool ofSelection = false);

}  // namespace chromaset
