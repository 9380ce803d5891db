// SPDX-License-Identifier: MIT
// The machine the tests on the in-memory file system run on: every process lives, so that no
// entry of an older run is taken for a dead run's, and one copy runs at a time.
#pragma once

#include "core/util/machine.h"

namespace chromaset::test {

class MemoryMachine : public Machine {
  public:
    bool processGone(long /*processId*/) const override { return false; }
    size_t parallelCopies() const override { return 1; }
};

}  // namespace chromaset::test
