// SPDX-License-Identifier: MIT
// The machine as Win32 shows it: a process id is looked up by opening the process, and the
// copies at once follow the processors the system reports.
#pragma once

#include "core/util/machine.h"

namespace chromaset {

class Win32Machine : public Machine {
  public:
    bool processGone(long processId) const override;
    size_t parallelCopies() const override;
};

}  // namespace chromaset
