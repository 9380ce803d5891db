// SPDX-License-Identifier: MIT
// A dry run's side of the copy steps: where a real run copies, a dry run records in the
// run's summary what it would install or replace there, with the bytes, and logs it. The
// steps decide what to copy as they always do and call these in place of the copy.
#pragma once

#include <cstdint>
#include <string>

#include "core/install/copy_plan.h"
#include "core/install/copy_run.h"
#include "core/startup/program_end.h"

namespace chromaset {

// The size a file takes at the destination, in whole blocks, as the free-space check counts.
uint64_t sizeOnDisk(uint64_t size);

// One file that would be copied to `destinationFile` (replacing one there, or new).
void planFileCopy(const CopyRun& run, const std::string& sourceFile,
                  const std::string& destinationFile);
// The plain files of `sourceFolder`, each copied into `destinationFolder`.
void planFolderFiles(const CopyRun& run, const std::string& sourceFolder,
                     const std::string& destinationFolder);
// A folder that would be installed whole, with the plain files of `sourceFolder`.
void planNewFolder(const CopyRun& run, const std::string& sourceFolder,
                   const std::string& destinationFolder);
// A copy plan walked as the copy engine walks it, each item recorded instead of copied. The
// free space is checked against `neededBytes` (the engine's count) as a real run checks it,
// and a destination folder whose name something else carries fails as it would: both end the
// run through the failure exit (RunEnded). Otherwise returns Continue.
StepEnd planCopy(const CopyRun& run, CopyPlan& plan, uint64_t neededBytes);
// Something a run would leave alone, and why.
void planSkip(const CopyRun& run, const std::string& path, const std::string& reason);

}  // namespace chromaset
