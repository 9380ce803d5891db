// SPDX-License-Identifier: MIT
#include <sched.h>

#include <thread>

#include "platform/files/posix_paths.h"

namespace chromaset::posix {

// Counts the processors the calling thread's affinity mask allows, falling back to
// hardware_concurrency, and to 1 when that gives 0 for unknown.
size_t usableProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<size_t>(count);
    }
    const unsigned known = std::thread::hardware_concurrency();
    return known > 0 ? known : 1;
}

}  // namespace chromaset::posix
