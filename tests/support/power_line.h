// SPDX-License-Identifier: MIT
// The power supply of the in-memory fakes that share it: it counts their operations (every
// change and every sync, in the order they happen) and, at one chosen operation, runs a
// picture of what a power cut just then would leave: the test takes it from the fakes
// (MemoryFileSystem::durableImage, the hive's values). The operation itself and those after
// it still run, so the step under test finishes as usual; only the picture is the cut.
//
// The fakes call operation() before they take their own locks, so the picture may take them.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

namespace chromaset::test {

class PowerLine {
  public:
    // At the `operation`th operation from now (1 is the next), runs `picture` before that
    // operation applies. 0 never cuts.
    void cutAt(uint64_t operation, std::function<void()> picture) {
        std::lock_guard lock(mutex_);
        cutAt_ = operation == 0 ? 0 : count_ + operation;
        picture_ = std::move(picture);
    }
    // Called by a fake before every change or sync it makes.
    void operation() {
        std::lock_guard lock(mutex_);
        if (++count_ == cutAt_ && picture_) picture_();
    }
    // The operations counted so far.
    uint64_t operations() const {
        std::lock_guard lock(mutex_);
        return count_;
    }

  private:
    mutable std::recursive_mutex mutex_;
    uint64_t count_ = 0;
    uint64_t cutAt_ = 0;
    std::function<void()> picture_;
};

}  // namespace chromaset::test
