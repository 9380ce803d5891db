// SPDX-License-Identifier: MIT
// What the installer asks of the machine it runs on, beside its files: whether a process
// still lives, and how many copies at once serve the machine well.
#pragma once

#include <cstddef>

namespace chromaset {

class Machine {
  public:
    virtual ~Machine() = default;

    // True when no process with this id exists, for entries that carry a bare process id.
    virtual bool processGone(long processId) const = 0;
    // How many copies at once serve this machine well; at least 1.
    virtual size_t parallelCopies() const = 0;
};

}  // namespace chromaset
