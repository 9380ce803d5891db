// SPDX-License-Identifier: MIT
// What runs that died left in the folders an installation writes into, told apart from what
// live runs are using, and removed before anything counts the free space there.
//
// A run stages in a folder under names that carry its run tag,
// ".chromaset-staging-<tag>-<n>", and holds the lock file ".chromaset-staging-<tag>.lock"
// there for as long as it lives; an entry whose lock file is missing or free belongs to no
// live run. Entries of older runs, ".<name>.chromaset-staging-<tag>-<n>" and
// ".<name>.chromaset-staging-<process id>", are recognised too. The temporary files of file
// replacements are the file system's own; it tells which of them no live process writes.
#pragma once

#include <cstdint>
#include <string>

#include "core/run_values.h"
#include "core/services.h"
#include "core/util/files/file_system.h"
#include "core/util/machine.h"

namespace chromaset {

// The lock file of a run tag in each folder where the run stages something.
std::string stagingLockName(const std::string& runTag);
// The staging name of the `counter`th entry a run stages; short, whatever the final name.
std::string stagingEntryName(const std::string& runTag, uint64_t counter);

// Removes from `folder` itself (not below it) the staging entries of runs that died, the lock
// files no live run holds and the replacement temporaries no live process writes; each
// removal is logged. Entries of live runs and names that merely look alike stay; `machine`
// tells whether the process an entry of an older run names is gone.
void removeDeadRunLeftovers(FileSystem& files, const Machine& machine, const std::string& folder);

// The same once a run (`record` keeps the folders swept; a dry run sweeps nothing): a folder swept
// already is not listed again (runs that die later are met by the staging copier when it first
// stages in the folder).
void removeDeadRunLeftovers(const Services& services, const GivenValues& given, RunRecord& record,
                            const std::string& folder);

// The same in every folder the installation into `destination` writes into: the ICC profile folder
// (where the colour-space folders go too), the density, PPD and XML description folders.
void removeDeadRunLeftovers(const Services& services, const GivenValues& given,
                            const DestinationFolders& destination, RunRecord& record);

}  // namespace chromaset
