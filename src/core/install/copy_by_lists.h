// SPDX-License-Identifier: MIT
// Installing what the package's registry lists name: the listed ICC profile folders and
// density folders, and the content of the package's PPD source folder.
#pragma once

#include <cstdint>

#include "core/install/copy_run.h"
#include "core/install/staging_workers.h"
#include "core/startup/program_end.h"

namespace chromaset {

// Counts the files that are not installed yet, then copies them under the progress window:
// every ICC folder in list order, then every density folder, then the PPD files. A folder
// that exists at the destination is left alone. A failed copy, too little free space and a
// confirmed cancel end the run (RunEnded); otherwise returns Continue.
StepEnd iccCopyOnRegList(const CopyRun& run);
// The same with the copy threads and how far they run ahead set by `tuning`.
StepEnd iccCopyOnRegList(const CopyRun& run, const StagingTuning& tuning);

}  // namespace chromaset
