// SPDX-License-Identifier: MIT
// The machine as POSIX shows it: a process id is looked up with kill(pid, 0), and the copies
// at once follow the processors this process may run on.
#pragma once

#include "core/util/machine.h"

namespace chromaset {

class PosixMachine : public Machine {
  public:
    bool processGone(long processId) const override;
    size_t parallelCopies() const override;
};

}  // namespace chromaset
