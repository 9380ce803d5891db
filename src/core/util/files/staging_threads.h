// How many processors this process may run on, to size the staging copier's pool of copy
// threads to the machine it meets.
#pragma once

#include <cstddef>

namespace chromaset {

// The processors this process may be scheduled on (its affinity, as taskset or a container
// limits it); at least 1.
size_t usableProcessorCount();

}  // namespace chromaset
