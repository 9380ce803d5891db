// SPDX-License-Identifier: MIT
#include "platform/machine/posix_machine.h"

#include "platform/files/posix_paths.h"

namespace chromaset {

// False for ids of zero or below, and for a live process we may not signal (EPERM).
bool PosixMachine::processGone(long processId) const {
    return posix::processGone(processId);
}

size_t PosixMachine::parallelCopies() const {
    return posix::usableProcessorCount();
}

}  // namespace chromaset
